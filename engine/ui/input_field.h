// A one-line text field. A click focuses it (PointerInput), after which typed text is appended
// at the end, filtered by its content type and cut at its character limit (see
// content_filter.h). Every change of the text raises onValueChanged once; the end of editing
// (submit, or a press anywhere else) raises onEndEdit. The optional label shows the text and the
// optional placeholder object is shown while the text is empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/content_filter.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

class InputField : public Selectable {
  public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return _text; }
    /// Replaces the text, under the same rules as typing.
    void SetText(std::string_view text);
    std::int32_t CharacterLimit() const { return _characterLimit; }
    /// 0 for no limit; cuts the text when it is longer.
    void SetCharacterLimit(std::int32_t limit);
    ContentType GetContentType() const { return _contentType; }
    /// Drops what the new type refuses from the text.
    void SetContentType(ContentType type);
    const Ref<engine::Text>& TextComponent() const { return _label; }
    void SetTextComponent(Ref<engine::Text> label);
    const Ref<GameObject>& Placeholder() const { return _placeholder; }
    void SetPlaceholder(Ref<GameObject> placeholder);

    /// Appends typed text under the rules above.
    void Type(std::string_view typed);
    /// Removes the last character.
    void DeleteBackward();

    bool IsEditing() const { return _editing; }
    void BeginEdit() { _editing = true; }
    /// Raises onEndEdit when editing.
    void EndEdit();

    void Reflect(FieldVisitor& fields) override;

  protected:
    void Awake() override;
    // Focusing is the pointer's business; a click has nothing else to do.
    void OnClick() override {}

  private:
    std::size_t Limit() const { return static_cast<std::size_t>(_characterLimit); }
    void Replace(std::string text);
    void Show();

    std::string _text;
    std::int32_t _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    Ref<engine::Text> _label;
    Ref<GameObject> _placeholder;
    bool _editing = false;
};

}  // namespace engine
