#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::logbook {

/// The frames of a text log as JSON Lines, byte for byte what QJsonDocument writes for
/// `reception_json` of each frame the logbook would take, at the speed of a table lookup: the
/// text of each member of the object is made by QJsonDocument the first time the character it
/// depends on is seen, and reused after; only the line's characters, the line number and the
/// uptime's minutes are put between texts QJsonDocument made. A frame with characters beyond
/// ASCII is made by QJsonDocument whole.
class TextLogJson {
public:
    /// For the frames of the text log `source` (its full path, or "standard input").
    explicit TextLogJson(const QString& source);

    /// Appends the JSON object of line `number` (from 1, its line end taken off) and a LF to
    /// `out`; false, with nothing appended, when the line is no frame.
    bool append(std::string_view line, int number, std::string& out);

private:
    /// What a part of the object that differs between frames depends on.
    enum class Part {
        None,    ///< no such part: the end of the object
        Line,    ///< the normalised line, inside its quotes
        LogLine, ///< the line number
        OneCode, ///< the character at `position`: the whole member
        Uptime,  ///< the two uptime characters: the whole member, from `uptime_parts_`
    };
    /// Fixed text, then a part that differs.
    struct Step {
        std::string text;
        Part part = Part::None;
        QString key;                   ///< the member of a code or of the uptime
        std::size_t position = 0;      ///< beacon position of a one-code member
        std::vector<std::string> made; ///< that member's text by its characters, once made
    };

    static Step step_for(const QString& key);
    bool append_whole(std::string_view line, int number, std::string& out) const;
    void learn(char code);
    std::string uptime_member(std::string_view frame) const;
    static std::string& made_text(Step& step, std::string_view frame);

    QString source_;
    std::vector<Step> steps_;
    std::array<std::string, 128> line_chars_; ///< each ASCII character inside a JSON string
    std::array<bool, 128> plain_{};           ///< the character stands for itself there
    std::array<std::string, 3> uptime_parts_; ///< the uptime member around its minutes
};

} // namespace orvane::logbook
