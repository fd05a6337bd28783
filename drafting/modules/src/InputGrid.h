#pragma once
// The binding between an input item and the grid entries that edit it in a
// module dialog. Quick draw makes none.
namespace tessary {

class InputGridItem {
public:
    virtual ~InputGridItem() = default;
    // Shows or hides and enables or disables the entry and its sub-entries.
    virtual void applyState(bool hidden, bool disabled) = 0;
};

}  // namespace tessary
