// The steps every screen repeats on its texts and bound elements: the string-table text of a
// key, setting a label, showing or hiding an element, and the toast line. Every text a screen
// looks up by a fixed key goes through LocalizedText or LocalizedFormat (the string-key test
// finds the keys by those names). Without a string table a lookup shows the key itself, as a
// missing key does; without the toast service a toast is dropped, as one asked for while another
// runs is. A label or element the scene data left unbound is skipped, so a template that lacks
// one shows less instead of stopping.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/text/value.h"
#include "engine/ui/text.h"

/// The string-table text of `key`.
std::string LocalizedText(std::string_view key);
/// The string-table text of `key` with its numbered placeholders filled from `pars`.
std::string LocalizedFormat(std::string_view key, std::initializer_list<engine::Value> pars);

void SetLabel(const engine::Ref<engine::Text>& label, std::string text);

/// Shows or hides the object that holds `element`.
template <class T>
void SetShown(const engine::Ref<T>& element, bool shown) {
    if (element) {
        element->Owner().SetActive(shown);
    }
}

inline void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

/// Shows `text` (already looked up) as a toast, in the toast's own black.
void Toast(std::string text);
void Toast(std::string text, engine::Color color);
