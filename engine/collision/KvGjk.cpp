/*
 * Reduces a simplex of up to four points to the vertex, edge or face nearest the origin, with
 * barycentric weights and the next search direction. Distance passes each new support point to
 * Solve, which picks a solver by the stored count; the solver tests regions and lets one setter
 * rewrite b, c, d, v and n together. An enclosed origin leaves them untouched, because the
 * expanding polytope starts from those same points. Reweight then restores the weights for the
 * face it found, and GetFeature reads the finished simplex, so it belongs after Distance.
 */
#include "engine/collision/KvGjk.h"

#include "engine/math/KvLanes.h"

namespace Lattix {

using Platform::Vec3;

namespace {

// (y - x).(-x): positive when the origin lies beyond x in the direction of y.
float Toward(const Vec3& _x, const Vec3& _y) { return KvMath::dot((_y - _x), (-_x)); }

} // namespace

// These definitions match the extern template declarations in the header; removing one while its
// declaration stays leaves callers with nothing to link against. Other support pairs are
// instantiated where they are used.
template float KvGjk::Distance<KvFaceSupport, KvConvexSupport>(const KvFaceSupport&, const KvConvexSupport&,
                                                               const Vec3&);
template float KvGjk::Distance<KvFaceSupport, KvFaceSupport>(const KvFaceSupport&, const KvFaceSupport&, const Vec3&);

// Each numerator is the normal dotted with the cross product for the sub-triangle opposite that
// corner, negative when the projection lies beyond the opposite edge. They sum to |normal|^2, so
// multiplying by k gives weights. For (-1,-1,2), (3,-1,2), (-1,3,2) the normal is (0,0,16) and the
// numerators 128, 64, 64 of 256 give 0.5, 0.25, 0.25.
KV_LANE_CLONES KvGjk::Triangle KvGjk::Weigh(const Vec3& _x0, const Vec3& _x1, const Vec3& _x2) {
    Triangle t;
    t.normal = KvMath::cross((_x1 - _x0), (_x2 - _x0));
    t.k = KvMath::rcp_est(KvMath::dot(t.normal, t.normal));
    const Vec3 projected = ((t.normal * KvMath::dot(_x0, t.normal)) * t.k);
    const Vec3 a0 = (_x0 - projected);
    const Vec3 a1 = (_x1 - projected);
    const Vec3 a2 = (_x2 - projected);
    t.w0 = KvMath::dot(t.normal, KvMath::cross(a1, a2));
    t.w1 = KvMath::dot(t.normal, KvMath::cross(a2, a0));
    t.w2 = KvMath::dot(t.normal, KvMath::cross(a0, a1));
    return t;
}

void KvGjk::SetVertex(const Point& _x) {
    b = _x;
    b.s = 1.0f;
    v = (-_x.p);
    n = 1;
}

void KvGjk::SetEdge(const Point& _x, const Point& _y, float _dxy, float _dyx) {
    const Vec3 e = (_y.p - _x.p);
    const float k = KvMath::rcp_est(KvMath::dot(e, e));
    b = _x;
    b.s = _dyx * k;
    c = _y;
    c.s = _dxy * k;
    v = EdgeDirection(_x.p, e);
    n = 2;
}

void KvGjk::SetFace(const Point& _x0, float _s0, const Point& _x1, float _s1, const Point& _x2, float _s2,
                    const Vec3& _v) {
    b = _x0;
    b.s = _s0;
    c = _x1;
    c.s = _s1;
    d = _x2;
    d.s = _s2;
    v = _v;
    n = 3;
}

bool KvGjk::Solve(const Point& _a) {
    // n does not count _a yet, so n = 2 means a triangle is to be solved.
    switch (n) {
    case 0:
        b = _a;
        b.s = 1.0f;
        n = 1;
        v = (-_a.p);
        return false;
    case 1:
        return Solve2(_a);
    case 2:
        return Solve3(_a);
    default:
        return Solve4(_a);
    }
}

bool KvGjk::Solve2(const Point& _a) {
    // A copy, because the setters take references and write b first; passing the member itself as
    // the second point would store _a twice.
    const Point pb = b;
    const Vec3& A = _a.p;
    const Vec3& B = pb.p;
    const float dBA = Toward(B, A);
    const float dAB = Toward(A, B);
    // dAB + dBA equals |A - B|^2, so for distinct positions at most one of the two vertex tests
    // can hold.
    if (dBA <= 0.0f) {
        SetVertex(pb);
    } else if (dAB <= 0.0f) {
        SetVertex(_a);
    } else {
        SetEdge(_a, pb, dAB, dBA);
    }
    return false;
}

bool KvGjk::Solve3(const Point& _a) {
    const Point pb = b;
    const Point pc = c;
    const Vec3& A = _a.p;
    const Vec3& B = pb.p;
    const Vec3& C = pc.p;
    const float dAB = Toward(A, B);
    const float dAC = Toward(A, C);
    const float dBA = Toward(B, A);
    const float dBC = Toward(B, C);
    const float dCA = Toward(C, A);
    const float dCB = Toward(C, B);
    const Triangle abc = Weigh(A, B, C);

    if (dAB <= 0.0f && dAC <= 0.0f) {
        SetVertex(_a);
    } else if (dBA <= 0.0f && dBC <= 0.0f) {
        SetVertex(pb);
    } else if (dCB <= 0.0f && dCA <= 0.0f) {
        SetVertex(pc);
    } else if (dBA > 0.0f && dAB > 0.0f && abc.w2 <= 0.0f) {
        SetEdge(_a, pb, dAB, dBA);
    } else if (dCB > 0.0f && dBC > 0.0f && abc.w0 <= 0.0f) {
        SetEdge(pb, pc, dBC, dCB);
    } else if (dAC > 0.0f && dCA > 0.0f && abc.w1 <= 0.0f) {
        SetEdge(pc, _a, dCA, dAC);
    } else if (KvMath::dot(abc.normal, v) <= 0.0f) {
        // Wind the triangle so that its normal faces the origin.
        SetFace(_a, abc.w0 * abc.k, pc, abc.w2 * abc.k, pb, abc.w1 * abc.k, (-abc.normal));
    } else {
        SetFace(_a, abc.w0 * abc.k, pb, abc.w1 * abc.k, pc, abc.w2 * abc.k, abc.normal);
    }
    return false;
}

bool KvGjk::Solve4(const Point& _a) {
    const Point pb = b;
    const Point pc = c;
    const Point pd = d;
    const Vec3& A = _a.p;
    const Vec3& B = pb.p;
    const Vec3& C = pc.p;
    const Vec3& D = pd.p;
    const float dAB = Toward(A, B);
    const float dAC = Toward(A, C);
    const float dAD = Toward(A, D);
    const float dBA = Toward(B, A);
    const float dBC = Toward(B, C);
    const float dBD = Toward(B, D);
    const float dCA = Toward(C, A);
    const float dCB = Toward(C, B);
    const float dCD = Toward(C, D);
    const float dDA = Toward(D, A);
    const float dDB = Toward(D, B);
    const float dDC = Toward(D, C);
    // The four faces with outward normals, each weighed in the vertex order of its name.
    const Triangle abc = Weigh(A, B, C);
    const Triangle adb = Weigh(A, D, B);
    const Triangle acd = Weigh(A, C, D);
    const Triangle dcb = Weigh(D, C, B);

    if (dAC <= 0.0f && dAB <= 0.0f && dAD <= 0.0f) {
        SetVertex(_a);
    } else if (dBC <= 0.0f && dBA <= 0.0f && dBD <= 0.0f) {
        SetVertex(pb);
    } else if (dCB <= 0.0f && dCA <= 0.0f && dCD <= 0.0f) {
        SetVertex(pc);
    } else if (dDB <= 0.0f && dDA <= 0.0f && dDC <= 0.0f) {
        SetVertex(pd);
    } else if (dAB > 0.0f && dBA > 0.0f && abc.w2 <= 0.0f && adb.w1 <= 0.0f) {
        SetEdge(_a, pb, dAB, dBA);
    } else if (dCA > 0.0f && dAC > 0.0f && abc.w1 <= 0.0f && acd.w2 <= 0.0f) {
        SetEdge(_a, pc, dAC, dCA);
    } else if (dDA > 0.0f && dAD > 0.0f && adb.w2 <= 0.0f && acd.w1 <= 0.0f) {
        SetEdge(_a, pd, dAD, dDA);
    } else if (dBC > 0.0f && dCB > 0.0f && abc.w0 <= 0.0f && dcb.w0 <= 0.0f) {
        SetEdge(pb, pc, dBC, dCB);
    } else if (dDC > 0.0f && dCD > 0.0f && acd.w0 <= 0.0f && dcb.w2 <= 0.0f) {
        SetEdge(pc, pd, dCD, dDC);
    } else if (dDB > 0.0f && dBD > 0.0f && adb.w0 <= 0.0f && dcb.w1 <= 0.0f) {
        SetEdge(pd, pb, dDB, dBD);
    } else if (abc.w0 > 0.0f && abc.w1 > 0.0f && abc.w2 > 0.0f && KvMath::dot(abc.normal, (-A)) > 0.0f) {
        // Positive weights alone would also accept an enclosed origin; the dot product requires it
        // to be outside this face.
        SetFace(_a, abc.w0 * abc.k, pb, abc.w1 * abc.k, pc, abc.w2 * abc.k, abc.normal);
    } else if (acd.w0 > 0.0f && acd.w1 > 0.0f && acd.w2 > 0.0f && KvMath::dot(acd.normal, (-A)) > 0.0f) {
        SetFace(_a, acd.w0 * acd.k, pc, acd.w1 * acd.k, pd, acd.w2 * acd.k, acd.normal);
    } else if (adb.w0 > 0.0f && adb.w1 > 0.0f && adb.w2 > 0.0f && KvMath::dot(adb.normal, (-A)) > 0.0f) {
        SetFace(_a, adb.w0 * adb.k, pd, adb.w1 * adb.k, pb, adb.w2 * adb.k, adb.normal);
    } else if (dcb.w0 > 0.0f && dcb.w1 > 0.0f && dcb.w2 > 0.0f && KvMath::dot(dcb.normal, (-B)) > 0.0f) {
        SetFace(pd, dcb.w0 * dcb.k, pc, dcb.w1 * dcb.k, pb, dcb.w2 * dcb.k, dcb.normal);
    } else {
        return true; // the origin is enclosed; the simplex stays as it was
    }
    return false;
}

void KvGjk::Vertex(const Point& _p) { SetVertex(_p); }

// Points copied out of the polytope do not carry weights for this face. Weighing in the order d,
// c, b is why w0 belongs to d and w2 to b; reversing the winding does not change the weights.
void KvGjk::Reweight() {
    const Triangle dcb = Weigh(d.p, c.p, b.p);
    b.s = dcb.k * dcb.w2;
    c.s = dcb.k * dcb.w1;
    d.s = dcb.k * dcb.w0;
}

// Both arrays need room for three entries, since all three are written before n is examined;
// entries past the returned count are leftovers.
uint32_t KvGjk::GetFeature(uint32_t _which, uint32_t* _idx, float* _w) const {
    _idx[0] = _which == 0 ? b.a : b.b;
    _idx[1] = _which == 0 ? c.a : c.b;
    _idx[2] = _which == 0 ? d.a : d.b;
    _w[0] = b.s;
    _w[1] = c.s;
    _w[2] = d.s;
    const uint32_t ib = _idx[0];
    const uint32_t ic = _idx[1];
    const uint32_t id = _idx[2];
    const float sb = b.s;
    const float sc = c.s;
    const float sd = d.s;
    constexpr float Whole = 0.99999f; // a weight above this makes its point the whole feature
    constexpr float Nil = 1e-5f;      // a weight below this drops its point

    // Keeps one entry with the summed weight when the pair names one vertex.
    const auto pair = [&](float _sum) -> uint32_t {
        if (_idx[0] == _idx[1]) {
            _w[0] = _sum;
            return 1;
        }
        return 2;
    };

    switch (n) {
    case 1:
        return 1;
    case 2:
        if (sb > Whole) return 1;
        if (sc > Whole) {
            _idx[0] = ic;
            _w[0] = sc;
            return 1;
        }
        return pair(sb + sc);
    case 3:
        break;
    default:
        return 0;
    }

    if (sb > Whole) return 1;
    if (sc > Whole) {
        _idx[0] = ic;
        _w[0] = sc;
        return 1;
    }
    if (sd > Whole) {
        _idx[0] = id;
        _w[0] = sd;
        return 1;
    }
    // The dropped weight is not handed to the other points.
    if (sb < Nil) {
        _idx[0] = ic;
        _w[0] = sc;
        _idx[1] = id;
        _w[1] = sd;
        return pair(sc + sd);
    }
    if (sc < Nil) {
        _idx[1] = id;
        _w[1] = sd;
        return pair(sb + sd);
    }
    if (sd < Nil) return pair(sb + sc);
    // Simplex points differ as index pairs, yet one shape's vertex can repeat. Pairs (0,4), (0,5),
    // (2,5) weighted 0.5, 0.25, 0.25 give shape A vertices 0 and 2 with 0.75 and 0.25, and shape B
    // vertices 4 and 5 with 0.5 each.
    if (ib == ic) {
        _w[0] = sb + sc;
        _idx[1] = id;
        _w[1] = sd;
        if (id != ib) return 2;
        _w[0] = sd + (sb + sc);
        return 1;
    }
    if (ib == id) {
        _w[0] = sb + sd;
        return 2;
    }
    if (ic == id) {
        _w[1] = sc + sd;
        return 2;
    }
    return 3;
}

} // namespace Lattix
