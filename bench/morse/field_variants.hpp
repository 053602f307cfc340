#pragma once

#include "tests/morse/support/cw_generator.hpp"

#include <span>
#include <string_view>

namespace orvane::morsebench {

/// What a variant changes, for choosing the speeds it is measured at.
enum class VariantKind {
    Tone,    ///< the tone's frequency or level over time
    Keying,  ///< the sender's timing
    Fading,  ///< spin or multipath fading
    Traffic, ///< a second signal
};

/// A named way the beacon reaches the listener, laid over a recipe.
struct FieldVariant {
    std::string_view name;
    std::string_view description;
    VariantKind kind;
    void (*apply)(orvane::cwgen::Recipe& recipe);
};

/// The kind's name on command lines: tone, keying, fading or traffic.
std::string_view kind_name(VariantKind kind);

/// Every variant: base, drift and fade first, then the field variants.
std::span<const FieldVariant> field_variants();

/// The variant called `name`; throws std::invalid_argument for an unknown name.
const FieldVariant& field_variant(std::string_view name);

/// Spin and multipath fading start at a phase drawn from the recipe's seed, so that the nulls
/// fall on different characters in every recording.
double fading_phase(std::uint32_t seed);

} // namespace orvane::morsebench
