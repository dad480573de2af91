#pragma once
// One quantity of a fan characteristic (pressure, power, current, ... over the volume flow) as a
// uniform cubic B-spline through measured points. The curve is parametrised by t from 0 (first
// point) to 1 (last point). An interpolating spline (the default) solves its vertices so that the
// curve passes through every point with zero curvature at both ends, i.e. it is the natural cubic
// spline of X(t) and Y(t) over the uniform parameter t. A point marked as a knuckle makes a corner.
//
// Points and vertices are stored in single precision, as the catalogue holds them. The vertex list
// is built lazily: filling a spline point by point costs nothing until the first query.
// Queries (Value, KnownX, ...) are const but bring that cache up to date; a spline is therefore not
// to be read from two threads at once.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// A point of the plane in single precision.
struct TVertex {
    float X = 0.0f;
    float Y = 0.0f;
};

/// One hit of a value search: the parameter t (0..1) and the point of the curve there.
struct T2DResult {
    float Parameter = 0.0f;
    TVertex Point;
};

/// Room for Count values of T that is left as it is when made: the value searches run many
/// thousand times a search, and writing a few kilobytes of zeros each time cost more than most
/// searches. Only entries written before may be read.
template <class T, int Count>
class TUnsetArray {
public:
    TUnsetArray() {} // NOLINT(modernize-use-equals-default): a defaulted one would set every entry
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }

private:
    union {
        T m_items[Count];
    };
};

/// The hits of a value search, in ascending order of t. Hit k (0-based, k < NumberOfHits) is
/// Parameter[k] / Point[k]; the entries from NumberOfHits on hold no value. Room for 610 hits;
/// a search never allocates.
struct T2DResults {
    static constexpr int kMaxHits = 610;
    std::int32_t NumberOfHits = 0;
    TUnsetArray<float, kMaxHits> Parameter;
    TUnsetArray<TVertex, kMaxHits> Point;
};

/// The pen, move and line operations that TKeSpline::Draw paints with.
class TSplineCanvas {
public:
    virtual ~TSplineCanvas() = default;
    /// Colour as a 24-bit value in the order blue, green, red.
    virtual void SetPenColor(std::uint32_t color) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
};

class TKeSpline {
public:
    /// Parameters of two hits that differ by no more than this are one hit: a value met exactly at
    /// a sample of the search is found by the bracket ending there and by the one starting there.
    static constexpr float kSameHitParameter = 1e-6f;
    /// Largest value of Fragments.
    static constexpr int kMaxFragments = 600;
    /// Slots added to the point storage when it is full.
    static constexpr int kCapacityStep = 25;

    /// No points, interpolating: the members' initial values are the state Clear(true) leaves.
    TKeSpline() = default;

    // --- points -----------------------------------------------------------------------------
    /// Number of points.
    int NumberOfPoints() const { return FNoPoints; }
    /// Point slots allocated (points and knuckle flags).
    int Capacity() const { return FCapacity; }
    /// Resizes the point storage, keeping the points. An unchanged value does nothing; 0 frees the
    /// storage. A capacity below the number of points (or negative) raises ECurveError and
    /// changes nothing.
    void SetCapacity(int NewCapacity);

    /// Point Index (1-based). An index outside 1..NumberOfPoints raises ECurveError with the text
    /// "List index out of bounds in TKeSpline.FGetPoint. (<index>).".
    TVertex FGetPoint(int Index) const;
    /// Writes point Index (1-based); the vertex list is discarded. Out of range: ECurveError
    /// ("... TKeSpline.FSetPoint. (<index>).").
    void FSetPoint(int Index, TVertex Vertex);
    float FGetPointX(int Index) const;
    void FSetPointX(int Index, float Value);
    float FGetPointY(int Index) const;
    void FSetPointY(int Index, float Value);
    /// Knuckle flag of point Index. The first and the last point give false without a range test
    /// (so index 1 of an empty spline gives false); any other index outside the points raises
    /// ECurveError ("List index out of bounds in TKeSplineFGetKnuckle. (<index>).").
    bool FGetKnuckle(int Index) const;
    /// Sets the knuckle flag of point Index; the vertex list is discarded. Out of range: ECurveError.
    void FSetKnuckle(int Index, bool Value);

    TVertex Point(int Index) const { return FGetPoint(Index); }
    void SetPoint(int Index, TVertex Vertex) { FSetPoint(Index, Vertex); }
    float PointX(int Index) const { return FGetPointX(Index); }
    void SetPointX(int Index, float Value) { FSetPointX(Index, Value); }
    float PointY(int Index) const { return FGetPointY(Index); }
    void SetPointY(int Index, float Value) { FSetPointY(Index, Value); }
    bool Knuckle(int Index) const { return FGetKnuckle(Index); }
    void SetKnuckle(int Index, bool Value) { FSetKnuckle(Index, Value); }

    /// Appends a point (no knuckle); the storage grows by 25 slots when full.
    void AddPoint(TVertex Vertex);
    /// Puts a point (no knuckle) at position Index (1-based); later points move up. An index above
    /// NumberOfPoints appends; an index below 1 raises ECurveError("Index out of range").
    void InsertPoint(int Index, TVertex Vertex);
    /// Removes point Index and its knuckle flag; later points move down. An index above the number
    /// of points removes the last point; an index below 1 raises ECurveError("Index out of
    /// range"). When no point is left the spline is cleared (Clear(true)).
    void DeletePoint(int Index);
    /// Colour 0, no vertex marks, no points, storage freed, not built, Interpolated := Interpol,
    /// Fragments := 100.
    void Clear(bool Interpol);
    /// Widens the caller's box by every point (the box is not reset first; nothing is built).
    void Extents(TVertex& aMin, TVertex& aMax) const;
    /// Offered by the interface; a spline has nothing to invert, so it does nothing.
    void Invert() {}

    // --- curve --------------------------------------------------------------------------------
    /// The vertex list matches the points.
    bool Build() const { return FBuild; }
    /// Writing false discards the vertex list and resets Min to (0, 0) and Max to (1, 1); writing
    /// true on a spline that is not built builds it (a built flag without vertices is never left).
    void SetBuild(bool Value);
    /// Solve the vertices so that the curve passes through the points (true after Create).
    bool Interpolated() const { return FInterpolated; }
    /// A changed value discards the vertex list.
    void SetInterpolated(bool Value);
    /// Number of inner vertices N (3 for a knuckle point, 1 for any other); builds first.
    int NumberOfVertices() const;
    /// Vertex Index (0..N+1); builds first. Fewer than two points: (0, 0). Outside 0..N+1:
    /// ECurveError ("... TKeSpline.FGetVertex. (<index>).").
    TVertex FGetVertex(int Index) const;
    /// The points 1..NumberOfPoints, in order.
    std::span<const TVertex> PointData() const { return { FPointList.data(), std::size_t(FNoPoints) }; }
    /// The vertices 0..N+1 (builds first); empty with fewer than two points.
    std::span<const TVertex> VertexData() const;
    /// Overwrites vertex Index (0..N+1) of the built vertex list without discarding it.
    /// Outside 0..N+1 (or with fewer than two points): ECurveError ("... .FSetVertex. (<index>).").
    void FSetVertex(int Index, TVertex Vertex);
    TVertex Vertex(int Index) const { return FGetVertex(Index); }
    void SetVertex(int Index, TVertex Vertex) { FSetVertex(Index, Vertex); }
    /// Smallest / largest coordinates of the points, set when building; (0, 0) / (1, 1) while not built.
    TVertex Min() const { return FMin; }
    TVertex Max() const { return FMax; }

    /// Builds the vertex list from the points (done lazily by every query that needs it).
    void Rebuild() const;
    /// Point of the curve at parameter t. t is clamped to [0, 1]; a NaN t gives (NaN, NaN);
    /// fewer than two points give (0, 0). For an interpolating spline Value(0) and Value(1) are
    /// the first and the last point.
    TVertex Value(double Parameter) const;
    /// dC/dt at parameter t (same clamping and degenerate results as Value).
    TVertex FirstDerive(double Parameter) const;
    /// d²C/dt² at parameter t (same clamping and degenerate results as Value).
    TVertex SecondDerive(double Parameter) const;
    /// Every parameter t at which X(t) = XValue, in ascending order; each hit's point carries
    /// XValue exactly and the curve's Y there. False (NumberOfHits 0) when there is no hit or the
    /// spline has fewer than two points. Two points: the straight segment between them. More
    /// points: 150 samples, each bracket refined to a relative error below 1e-5 (absolute at 0).
    bool KnownX(float XValue, T2DResults& Results) const;
    /// The same for Y: every t at which Y(t) = YValue, each hit's point carrying YValue exactly.
    bool KnownY(float YValue, T2DResults& Results) const;
    /// For each spline of Splines the Y of the first hit of KnownX(XValue) on it, or empty where
    /// KnownX finds none; Ys has an entry for each spline at least. The search at an X looks at
    /// the X of the vertices alone: a spline whose vertices have the X of one searched before
    /// takes that one's parameter, and its Y there is the one its own search would give (the
    /// splines of one curve share the flows of its points). Throws as KnownX does.
    static void FirstYsAtX(float XValue, std::span<const TKeSpline* const> Splines, std::span<std::optional<float>> Ys);

    // --- drawing ----------------------------------------------------------------------------
    /// Segments of the polyline that Draw paints; a value above 600 is stored as 600.
    int Fragments() const { return FFragments; }
    void SetFragments(int Value);
    bool ShowVertices() const { return FShowVertices; }
    void SetShowVertices(bool Value) { FShowVertices = Value; }
    std::uint32_t Color() const { return FColor; }
    void SetColor(std::uint32_t Value) { FColor = Value; }
    /// Paints the curve as a polyline of Fragments segments in canvas coordinates (no scaling),
    /// and with ShowVertices a 4x4 rectangle in red around every point.
    void Draw(TSplineCanvas& Canvas) const;

private:
    /// The interpolation system: row r (1..N) holds Lower[r] in column r-1, Diag[r] in column r
    /// and Upper[r] in column r+1; every other entry is 0.
    struct TInterpolationMatrix {
        std::vector<float> Lower, Diag, Upper;
    };

    void FillMatrix(TInterpolationMatrix& M) const;
    void SolveInterpolation(TInterpolationMatrix& M) const;
    void SetPhantomPoints() const;
    void Discard();
    void CheckPointIndex(int Index, const char* part) const;
    /// Samples at t = i/kSearchSamples (i = 0..kSearchSamples) that a value search brackets.
    static constexpr int kSearchSamples = 150;
    /// Where one coordinate of the curve can lie: each segment between two knots is cut into
    /// pieces (halved Levels times), and every segment and piece has an interval holding every
    /// sample of the coordinate taken on it; a segment's interval also holds its pieces'.
    struct TPieceBounds {
        double lo = 0.0;
        double hi = 0.0;
    };
    /// Order of the samples of the brackets reaching a piece, known once all of them were
    /// evaluated: then the brackets holding a value are found by bisection.
    enum class TSampleOrder : std::int8_t { Unknown, Rising, Falling, Mixed };
    struct TPiece {
        TPieceBounds bounds;
        TSampleOrder order = TSampleOrder::Unknown;
    };
    /// A segment's bounds, and whether the bounds of its pieces were worked out yet.
    struct TSegment {
        TPieceBounds bounds;
        bool split = false;
    };
    /// Consecutive segments first..last whose bounds never fall (rising) or never rise, so that
    /// the segments holding a value among them are found by bisection.
    struct TSegmentRun {
        int first = 0;
        int last = 0;
        bool rising = true;
    };
    struct TPieceIndex {
        bool built = false;
        std::vector<TSegment> segments;
        std::vector<TSegmentRun> runs;
        std::vector<TPiece> pieces; // 2^Levels to a segment, in order
    };

    /// Sample i (0..kSearchSamples), evaluated at its first use.
    const TVertex& Sample(int i) const
    {
        return FSampleKnown[std::size_t(i)] ? FSamples[std::size_t(i)] : EvaluateSample(i);
    }
    const TVertex& EvaluateSample(int i) const;
    void ClearSamples() const;
    /// How often each segment between two knots is halved into pieces.
    int PieceLevels() const;
    /// The first sample lying on piece p or after it (0 for the first piece, kSearchSamples + 1
    /// past the last); p = 0..number of pieces, once PieceIndex is built with bounds.
    int PieceStart(int p) const
    {
        const std::int16_t start = FPieceStart[std::size_t(p)];
        return start >= 0 ? start : FindPieceStart(p);
    }
    int FindPieceStart(int p) const;
    /// The segment bounds of X (searchY false) or Y; no runs when a vertex is not a finite number
    /// of at most half the largest float, and then every bracket is scanned.
    TPieceIndex& PieceIndex(bool searchY) const
    {
        TPieceIndex& index = FPieceIndex[searchY ? 1 : 0];
        return index.built ? index : BuildPieceIndex(searchY);
    }
    TPieceIndex& BuildPieceIndex(bool searchY) const;
    /// Works out the bounds of the pieces of segment d.
    void SplitSegment(TPieceIndex& index, int d, bool searchY) const;
    /// KnownX (searchY false) or KnownY; FirstParameter, when given, receives the parameter at
    /// which the first hit's point was computed.
    bool KnownValue(bool searchY, float value, T2DResults& Results, double* FirstParameter = nullptr) const;
    /// Both splines have at least two points, and their built vertices have the same X to the
    /// bit: a search along X takes the same course on both.
    bool SameXCourse(const TKeSpline& Other) const;
    /// True with Result the answer of an evaluation at Parameter that needs no vertices: (0, 0)
    /// with fewer than two points, (NaN, NaN) for a NaN parameter. Otherwise builds the vertex
    /// list when needed and gives false: the caller evaluates the curve.
    bool DegenerateValue(double Parameter, TVertex& Result) const;
    TVertex DeriveSum(double Parameter, int order) const;

    std::uint32_t FColor = 0;
    int FNoPoints = 0;
    int FCapacity = 0;
    std::vector<TVertex> FPointList;    // FCapacity slots, point i in slot i - 1
    std::vector<char> FKnuckleList;     // FCapacity slots; empty while no point was made a knuckle
    bool FInterpolated = true;
    int FFragments = 100;
    bool FShowVertices = false;

    // Cache derived from the points (built lazily by const queries).
    mutable std::vector<TVertex> FVertexList; // vertices 0..N+1 while built with >= 2 points
    mutable bool FBuild = false;
    mutable int FNoVertices = 0;
    mutable TVertex FMin{0.0f, 0.0f};
    mutable TVertex FMax{1.0f, 1.0f};
    // The curve at t = i/150 (i = 0..150), the samples of the value searches; a slot holds its
    // sample once FSampleKnown says so.
    mutable std::vector<TVertex> FSamples;
    mutable std::bitset<kSearchSamples + 1> FSampleKnown;
    // The pieces' halving levels and first samples (-1 until needed), and the piece bounds by X
    // and by Y, built with the first search that needs them.
    mutable int FPieceLevels = 0;
    mutable std::vector<std::int16_t> FPieceStart;
    mutable TPieceIndex FPieceIndex[2];
    // Something of the above is held (and is to be cleared with the next change).
    mutable bool FSearchCached = false;

    friend void CopySplinePoints(const TKeSpline& Source, TKeSpline& Dest);
};

/// Dest becomes an interpolating spline through the points of Source, as Dest.Clear(true) and
/// AddPoint for every point would make it; knuckle flags, colour and drawing settings are not
/// copied.
void CopySplinePoints(const TKeSpline& Source, TKeSpline& Dest);
