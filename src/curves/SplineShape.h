#pragma once
// What the value searches of a spline read, its points and its built vertices, kept as a copy: a
// spline that matches the copy bit for bit gives the same values and the same hits as the spline
// the copy was taken from.

#include "curves/KeSpline.h"

#include <cstring>
#include <span>
#include <vector>

class TSplineShape {
public:
    /// Whether the points and vertices are those of the copy, bit for bit.
    bool Matches(std::span<const TVertex> Points, std::span<const TVertex> Vertices) const
    {
        return same(FPoints, Points) && same(FVertices, Vertices);
    }
    /// Whether S has the points and vertices of the copy (its vertices are built when they are not).
    bool Matches(const TKeSpline& S) const { return Matches(S.PointData(), S.VertexData()); }

    void Assign(std::span<const TVertex> Points, std::span<const TVertex> Vertices)
    {
        FPoints.assign(Points.begin(), Points.end());
        FVertices.assign(Vertices.begin(), Vertices.end());
    }
    void Assign(const TKeSpline& S) { Assign(S.PointData(), S.VertexData()); }

private:
    static bool same(const std::vector<TVertex>& a, std::span<const TVertex> b)
    {
        return a.size() == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size_bytes()) == 0);
    }

    std::vector<TVertex> FPoints;
    std::vector<TVertex> FVertices;
};
