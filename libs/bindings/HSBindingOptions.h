#pragma once
// The option keys of a binding and the selection markers of the controllers.
// Each is a text whose value equals its name.
//
// The markers are texts; they are recognised by equality,
// so a model value that is literally one of these texts reads as the marker.

inline constexpr const char* HSValueTransformerBindingOption = "HSValueTransformerBindingOption";
inline constexpr const char* HSValueTransformerNameBindingOption = "HSValueTransformerNameBindingOption";
inline constexpr const char* HSDisplayPatternBindingOption = "HSDisplayPatternBindingOption";
inline constexpr const char* HSNullPlaceholderBindingOption = "HSNullPlaceholderBindingOption";
inline constexpr const char* HSNoSelectionPlaceholderBindingOption = "HSNoSelectionPlaceholderBindingOption";
inline constexpr const char* HSMultipleValuesPlaceholderBindingOption = "HSMultipleValuesPlaceholderBindingOption";
inline constexpr const char* HSNotApplicablePlaceholderBindingOption = "HSNotApplicablePlaceholderBindingOption";
inline constexpr const char* HSDeletesObjectsOnRemoveBindingsOption = "HSDeletesObjectsOnRemoveBindingsOption";

inline constexpr const char* HSNoSelectionMarker = "HSNoSelectionMarker";
inline constexpr const char* HSMultipleValuesMarker = "HSMultipleValuesMarker";
inline constexpr const char* HSNotApplicableMarker = "HSNotApplicableMarker";
