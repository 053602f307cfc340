#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTextCursor>
#include <QTimer>
#include <functional>

namespace orvane::ui {

/// Inserts a large text into a document a few thousand lines at a time, as many pieces per
/// event-loop turn as fit in a short time, so that the window keeps answering meanwhile; a
/// selection it replaces goes the same way first. The whole is one undo step; each piece is an
/// edit of its own for those who follow the document's changes.
class PiecewiseInsert : public QObject {
    Q_OBJECT

public:
    /// Inserts `text` at `cursor`, replacing its selection, from the next event-loop turn on.
    PiecewiseInsert(const QTextCursor& cursor, QString text, QObject* parent = nullptr);

    /// How much of the selection is out and the text in, 0 to 100.
    int percent() const;

    /// True once the selection is out and the whole text in.
    bool done() const { return selection_removed_ && inserted_ == text_.size(); }

    /// The whole text to insert.
    const QString& text() const { return text_; }

    /// The piece going in now, while the document tells of the edit; empty between pieces.
    QStringView piece() const { return piece_; }

    /// Inserts nothing more until `resume`: while a question is asked, for instance.
    void pause();

    /// Goes on after `pause`.
    void resume();

    /// Inserts the rest at once.
    void finish();

signals:
    /// Pieces went in during this event-loop turn.
    void progressed(int percent);

    /// The whole text is in.
    void finished();

private:
    void insert_turn();
    void next_piece();
    void remove_piece();
    void insert_piece();
    void edit(const std::function<void()>& change);

    QTextCursor cursor_;        ///< where the text goes, after what of it is in
    QTextCursor selection_end_; ///< the end of what is left of the selection
    qsizetype selection_size_ = 0;
    qsizetype removed_ = 0;
    bool selection_removed_ = false;
    QString text_;
    qsizetype inserted_ = 0;
    QStringView piece_;
    bool started_ = false;
    QTimer timer_;
};

} // namespace orvane::ui
