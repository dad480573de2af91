#pragma once
// The owning lists of the curve model (noise points, operating points) and of the component: the
// list frees its items and keeps a cursor for walks with First/Next (fs::core::OwningList). The
// cursor is state of the list, so two walks of the same list must not be interleaved.

#include "curves/CurveErrors.h"
#include "platform/core/OwningList.h"

/// The curve model's list edges: a new list's cursor is 0, a walk steps on past either end (Next
/// after the last item gives Count, then Count + 1, ...), ClearData leaves the cursor where it is,
/// and an index outside the list raises ECurveError ("List index out of bounds (i)") from GetItem,
/// SetItem and Insert (which takes 0 .. Count).
struct TCurveListRules {
    static constexpr int kStartCursor = 0;
    static constexpr fs::core::WalkOff kWalkOff = fs::core::WalkOff::StepOn;
    static constexpr bool kClearResetsCursor = false;
    [[noreturn]] static void IndexOutside(int i) { throw ECurveError(listIndexErrorText(i)); }
};

template <class T>
using TOwningCursorList = fs::core::OwningList<T, TCurveListRules>;
