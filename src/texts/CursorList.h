#pragma once
// The owning lists of the text-block model (pictures, blocks, separator frames) with a cursor for
// walks with First/Next (fs::core::OwningList). The cursor is state of the list, so two walks of
// one list must not be interleaved. Pointers to items stay valid while the item is in the list.

#include "platform/core/OwningList.h"

/// The text-block model's list edges: a new list's cursor is -1, a walk stops just outside the list
/// (at Count past the last item, at -1 before the first), ClearData sets the cursor to -1, and an
/// index outside the list is no error: GetItem gives nullptr, Insert appends.
struct TTextListRules {
    static constexpr int kStartCursor = -1;
    static constexpr fs::core::WalkOff kWalkOff = fs::core::WalkOff::Stay;
    static constexpr bool kClearResetsCursor = true;
    static void IndexOutside(int) { }
};

template <class T>
using TTextCursorList = fs::core::OwningList<T, TTextListRules>;
