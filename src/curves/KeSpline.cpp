// TKeSpline: point storage and point access.
#include "curves/KeSpline.h"

#include "curves/CurveErrors.h"

#include <algorithm>

// --- storage --------------------------------------------------------------------------------

void TKeSpline::SetCapacity(int NewCapacity)
{
    if (NewCapacity == FCapacity)
        return;
    // Shrinking below the stored points would cut them off, so that throws. The comparison with
    // FNoPoints comes first, so its message is the one reported.
    if (NewCapacity < FNoPoints || NewCapacity < 0)
        throw ECurveError(QStringLiteral("Capacity %1 below the number of points %2 in TKeSpline.SetCapacity")
                              .arg(NewCapacity)
                              .arg(FNoPoints));
    // The storage stays when the capacity shrinks: a cleared spline is mostly filled again.
    FPointList.resize(std::size_t(NewCapacity));
    // The knuckle flags are resized only once they exist, and new slots are filled with 0.
    if (!FKnuckleList.empty())
        FKnuckleList.resize(std::size_t(NewCapacity), 0);
    FCapacity = NewCapacity;
}

void TKeSpline::CheckPointIndex(int Index, const char* part) const
{
    // Indexes are 1-based and bounded by FNoPoints, not by the capacity, so slots that are
    // reserved but unused cannot be read or written.
    if (Index < 1 || Index > FNoPoints)
        throw ECurveError(splineIndexErrorText(part, Index));
}

TVertex TKeSpline::FGetPoint(int Index) const
{
    CheckPointIndex(Index, ".FGetPoint. (");
    return FPointList[std::size_t(Index - 1)];
}

void TKeSpline::FSetPoint(int Index, TVertex Vertex)
{
    CheckPointIndex(Index, ".FSetPoint. (");
    FPointList[std::size_t(Index - 1)] = Vertex;
    Discard();
}

float TKeSpline::FGetPointX(int Index) const
{
    CheckPointIndex(Index, ".FGetPoint. (");
    return FPointList[std::size_t(Index - 1)].X;
}

void TKeSpline::FSetPointX(int Index, float Value)
{
    CheckPointIndex(Index, ".FSetPoint. (");
    FPointList[std::size_t(Index - 1)].X = Value;
    Discard();
}

float TKeSpline::FGetPointY(int Index) const
{
    CheckPointIndex(Index, ".FGetPoint. (");
    return FPointList[std::size_t(Index - 1)].Y;
}

void TKeSpline::FSetPointY(int Index, float Value)
{
    CheckPointIndex(Index, ".FSetPoint. (");
    FPointList[std::size_t(Index - 1)].Y = Value;
    Discard();
}

bool TKeSpline::FGetKnuckle(int Index) const
{
    // The end points cannot make a corner.
    if (Index == 1 || Index == FNoPoints)
        return false;
    CheckPointIndex(Index, "FGetKnuckle. (");
    // An empty flag list means that no point is a knuckle.
    return !FKnuckleList.empty() && FKnuckleList[std::size_t(Index - 1)] != 0;
}

void TKeSpline::FSetKnuckle(int Index, bool Value)
{
    CheckPointIndex(Index, ".FSetKnuckle. (");
    // The flags get their storage with the first knuckle.
    if (FKnuckleList.empty() && Value)
        FKnuckleList.assign(std::size_t(FCapacity), 0);
    if (!FKnuckleList.empty())
        FKnuckleList[std::size_t(Index - 1)] = Value ? 1 : 0;
    Discard();
}

void TKeSpline::AddPoint(TVertex Vertex)
{
    // When full, the spline grows by kCapacityStep, so slot FNoPoints exists before it is written.
    if (FNoPoints == FCapacity)
        SetCapacity(FCapacity + kCapacityStep);
    FPointList[std::size_t(FNoPoints)] = Vertex;
    // A slot freed by DeletePoint may still carry an old flag: a new point is never a knuckle.
    if (!FKnuckleList.empty())
        FKnuckleList[std::size_t(FNoPoints)] = 0;
    ++FNoPoints;
    Discard();
}

void TKeSpline::InsertPoint(int Index, TVertex Vertex)
{
    if (Index < 1)
        throw ECurveError(QStringLiteral("Index out of range"));
    // An index past the end appends. With 3 points, Index 7 becomes point 4.
    if (Index > FNoPoints) {
        AddPoint(Vertex);
        return;
    }
    if (FNoPoints == FCapacity)
        SetCapacity(FCapacity + kCapacityStep);
    const auto pos = std::size_t(Index - 1);
    const auto end = std::size_t(FNoPoints);
    // Shifts slots pos..end-1 one place right. The capacity check above guarantees that slot end
    // exists.
    std::move_backward(FPointList.begin() + long(pos), FPointList.begin() + long(end), FPointList.begin() + long(end + 1));
    FPointList[pos] = Vertex;
    if (!FKnuckleList.empty()) {
        std::move_backward(FKnuckleList.begin() + long(pos), FKnuckleList.begin() + long(end),
                           FKnuckleList.begin() + long(end + 1));
        FKnuckleList[pos] = 0;
    }
    ++FNoPoints;
    Discard();
}

void TKeSpline::DeletePoint(int Index)
{
    if (Index < 1)
        throw ECurveError(QStringLiteral("Index out of range"));
    if (FNoPoints > 0) {
        // An index past the end removes the last point. With 3 points, Index 9 gives pos 2.
        const auto pos = std::size_t(std::min(Index, FNoPoints) - 1);
        const auto end = std::size_t(FNoPoints);
        std::move(FPointList.begin() + long(pos + 1), FPointList.begin() + long(end), FPointList.begin() + long(pos));
        --FNoPoints;
        // The vacated slot is zeroed so that no stale point remains beyond FNoPoints.
        FPointList[std::size_t(FNoPoints)] = TVertex{};
        if (!FKnuckleList.empty()) {
            std::move(FKnuckleList.begin() + long(pos + 1), FKnuckleList.begin() + long(end),
                      FKnuckleList.begin() + long(pos));
            FKnuckleList[std::size_t(FNoPoints)] = 0;
        }
    }
    // This branch is also reached when the spline was already empty. Clear(true) resets colour,
    // vertex display, interpolation and fragments, as well as the points.
    if (FNoPoints == 0) {
        Clear(true);
        return;
    }
    Discard();
}

void TKeSpline::Clear(bool Interpol)
{
    FColor = 0;
    FShowVertices = false;
    FNoPoints = 0;
    // Capacity becomes 0 while the storage stays, so the next AddPoint grows the capacity by
    // kCapacityStep.
    SetCapacity(0);
    Discard();
    FInterpolated = Interpol;
    FFragments = 100;
}

void TKeSpline::Extents(TVertex& aMin, TVertex& aMax) const
{
    // Only widens the bounds the caller passes in. An empty spline leaves aMin and aMax unchanged,
    // so the caller must seed them.
    for (int i = 0; i < FNoPoints; ++i) {
        const TVertex& p = FPointList[std::size_t(i)];
        aMin.X = std::min(aMin.X, p.X);
        aMin.Y = std::min(aMin.Y, p.Y);
        aMax.X = std::max(aMax.X, p.X);
        aMax.Y = std::max(aMax.Y, p.Y);
    }
}

void TKeSpline::SetFragments(int Value)
{
    // Values above kMaxFragments are capped. Smaller values, including zero and negative ones, are
    // stored as given.
    FFragments = std::min(Value, kMaxFragments);
}
