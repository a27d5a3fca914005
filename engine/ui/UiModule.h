#pragma once

namespace engine {

// The UI component types, by name for the data loader: RectTransform, Canvas, Image, Text,
// TextTyper, CanvasGroup, RectMask, Button, Toggle, Slider, ScrollBar, ScrollView, InputField,
// View, PopupView, UiRoot, UiAction, LayoutElement, VerticalLayoutGroup, HorizontalLayoutGroup,
// GridLayoutGroup, ContentSizeFitter.
void RegisterUiComponents();
// The frame hook of the event system, right after input polling (each canvas lays itself out
// there and again when drawn), and the reset of the UI's process-wide state with App::Reset.
// Safe to call again.
void RegisterUiSystem();

}  // namespace engine
