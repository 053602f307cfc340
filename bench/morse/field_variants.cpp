/*
 * Keeps a fixed table of named signal conditions and looks them up by name or hands them out as a
 * whole. Each entry pairs its texts and kind with a function that edits a recipe in place. A
 * caller fills in a recipe, seed included, passes it to the entry's apply and then renders it. The
 * functions write only the fields they concern, so a recipe that has been through one variant
 * carries its settings into the next.
 */
#include "bench/morse/field_variants.hpp"

#include <array>
#include <numbers>
#include <stdexcept>
#include <string>

namespace orvane::morsebench {

namespace {

using orvane::cwgen::FadingShape;
using orvane::cwgen::Recipe;
using orvane::cwgen::Variant;

// The setting is a template argument because FieldVariant::apply is a plain function pointer and
// cannot carry a captured value; jitter<20> stores 0.2.
template <int Percent> void jitter(Recipe& r) {
    r.keying.jitter = Percent / 100.0;
}
template <int Tenths> void dah(Recipe& r) {
    r.keying.dah_units = Tenths / 10.0;
}
// Stored as a percentage, not divided down to a fraction as jitter is.
template <int Percent> void weighting(Recipe& r) {
    r.keying.weighting = Percent;
}
template <int Tenths> void word_gap(Recipe& r) {
    r.keying.word_gap_units = Tenths / 10.0;
}

// Depth is given as a positive number of dB, and the rate in hundredths: 40 means 0.4 nulls a
// second, 5 means one every 20 s.
template <FadingShape Shape, int DepthDb, int CentiHz> void fading(Recipe& r) {
    r.fading.shape = Shape;
    r.fading.depth_db = DepthDb;
    r.fading.nulls_per_s = CentiHz / 100.0;
    // Reads the seed now, so it must be set before apply runs; a later change leaves the old phase
    // in place.
    r.fading.phase = fading_phase(r.seed);
}

template <int OffsetHz, int LevelDb> void qrm(Recipe& r) {
    r.qrm = orvane::cwgen::Qrm{static_cast<double>(OffsetHz), static_cast<double>(LevelDb)};
}

constexpr auto Spin = FadingShape::Spin;

// The extent must match the entries: one too many fails to compile, one too few leaves a last
// entry with an empty name and a null apply.
const std::array<FieldVariant, 26> Variants{{
    {"base", "steady 700 Hz, textbook keying", VariantKind::Tone, [](Recipe&) {}},
    {"drift", "900 -> 500 Hz at up to 3 Hz/s", VariantKind::Tone,
     [](Recipe& r) { r.variant = Variant::Drift; }},
    {"fade", "slow fades to -6 dB every 5 s", VariantKind::Tone,
     [](Recipe& r) { r.variant = Variant::Fade; }},
    {"jitter10", "every mark and key-up +-10 %", VariantKind::Keying, jitter<10>},
    {"jitter20", "every mark and key-up +-20 %", VariantKind::Keying, jitter<20>},
    {"dah2.5", "dah:dit 2.5", VariantKind::Keying, dah<25>},
    {"dah2.6", "dah:dit 2.6 (light)", VariantKind::Keying, dah<26>},
    {"dah3.6", "dah:dit 3.6 (heavy)", VariantKind::Keying, dah<36>},
    {"dah4.0", "dah:dit 4.0", VariantKind::Keying, dah<40>},
    {"weight30", "weighting 30: marks 0.4 unit shorter, key-ups as much longer",
     VariantKind::Keying, weighting<30>},
    {"weight70", "weighting 70: marks 0.4 unit longer, key-ups as much shorter",
     VariantKind::Keying, weighting<70>},
    {"marks1.3", "marks 1.3x, key-ups 0.62x", VariantKind::Keying,
     [](Recipe& r) {
         // A dit and the gap after it take 1.3 + 0.62 = 1.92 units instead of 2, so the overall
         // pace barely changes.
         r.keying.mark_scale = 1.3;
         r.keying.space_scale = 0.62;
     }},
    {"wordgap5", "word gap 5 units", VariantKind::Keying, word_gap<50>},
    {"wordgap5.5", "word gap 5.5 units", VariantKind::Keying, word_gap<55>},
    {"wordgap10", "word gap 10 units", VariantKind::Keying, word_gap<100>},
    {"spin10-0.4", "spin fading, -10 dB nulls 0.4 a second", VariantKind::Fading,
     fading<Spin, 10, 40>},
    {"spin10-1", "spin fading, -10 dB nulls once a second", VariantKind::Fading,
     fading<Spin, 10, 100>},
    {"spin10-2", "spin fading, -10 dB nulls twice a second", VariantKind::Fading,
     fading<Spin, 10, 200>},
    {"spin20-0.4", "spin fading, -20 dB nulls 0.4 a second", VariantKind::Fading,
     fading<Spin, 20, 40>},
    {"spin20-1", "spin fading, -20 dB nulls once a second", VariantKind::Fading,
     fading<Spin, 20, 100>},
    {"spin20-2", "spin fading, -20 dB nulls twice a second", VariantKind::Fading,
     fading<Spin, 20, 200>},
    {"slowfade", "two-path fading, -20 dB nulls every 20 s", VariantKind::Fading,
     fading<FadingShape::TwoRay, 20, 5>},
    {"qrm220", "a QSO 220 Hz away, equal strength", VariantKind::Traffic, qrm<220, 0>},
    {"qrm150", "a QSO 150 Hz away, equal strength", VariantKind::Traffic, qrm<150, 0>},
    {"qrm180+6", "a QSO 180 Hz away, +6 dB", VariantKind::Traffic, qrm<180, 6>},
    {"qrm300+6", "a QSO 300 Hz away, +6 dB", VariantKind::Traffic, qrm<300, 6>},
}};

} // namespace

std::string_view kind_name(VariantKind kind) {
    switch (kind) {
    case VariantKind::Tone:
        return "tone";
    case VariantKind::Keying:
        return "keying";
    case VariantKind::Fading:
        return "fading";
    case VariantKind::Traffic:
        return "traffic";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::span<const FieldVariant> field_variants() {
    return Variants;
}

// Matches the name exactly, case included. The reference points into the static table, so callers
// may keep its address.
const FieldVariant& field_variant(std::string_view name) {
    for (const FieldVariant& variant : Variants) {
        if (variant.name == name) {
            return variant;
        }
    }
    throw std::invalid_argument("unknown variant " + std::string(name));
}

// The remainder runs from 0 to 996, which keeps the phase in [0, 2 pi). Seed 1000 leaves 3, about
// 0.019 rad.
double fading_phase(std::uint32_t seed) {
    return 2.0 * std::numbers::pi * static_cast<double>(seed % 997) / 997.0;
}

} // namespace orvane::morsebench
