#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TrussFixture.h"
#include "engine/world/KvWorld.h"

using namespace LattixTest;

namespace {

// The cube's 28 links in groups of four on eight distinct nodes first (a
// prefix of 16), then the rest as they come.
std::vector<LinkSpec> FourWideCubeLinks() {
    const std::vector<LinkSpec> all = CubeLinks(4000.0f, 3.0f, 0.02f);
    const uint32_t groups[4][4][2] = {{{0, 1}, {2, 3}, {4, 5}, {6, 7}},
                                      {{0, 2}, {1, 3}, {4, 6}, {5, 7}},
                                      {{0, 4}, {1, 5}, {2, 6}, {3, 7}},
                                      {{0, 6}, {1, 7}, {2, 4}, {3, 5}}};
    std::vector<LinkSpec> order, rest = all;
    for (const auto& group : groups) {
        for (const auto& pair : group) {
            for (size_t i = 0; i < rest.size(); ++i) {
                if (rest[i].a == pair[0] && rest[i].b == pair[1]) {
                    order.push_back(rest[i]);
                    rest.erase(rest.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }
    }
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

bool SameBits(const KvArray<Vec4>& _a, const KvArray<Vec4>& _b) {
    return _a.Length == _b.Length && std::memcmp(_a.Ptr, _b.Ptr, size_t(_a.Length) * sizeof(Vec4)) == 0;
}

} // namespace

// Within a world step the prefix keeps its substep constants between solver
// iterations and its mass terms between substeps; a body solved outside any
// step (stamp 0) forms everything on every call. Both must give the same bits
// through mass-scale, stiffness and stale-impulse changes between substeps.
TEST_F(TrussTest, KeptLinkConstantsGiveTheBitsOfAFreshSolve) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1.1f, 0, 1}, {1, 1, 1.2f}, {0, 1, 1}});
    Links(FourWideCubeLinks());
    ASSERT_EQ(truss->simdLinks, 16u);
    KvTrussInstance& fresh = Spawn(At(0, 0, 1));
    KvWorld* stepping = KvWorldOps::Create();
    const uint32_t o = KvWorldOps::CreateObject(stepping, At(0, 0, 1));
    KvWorldOps::AttachTruss(stepping, o, truss);
    KvTrussInstance& kept = *stepping->trusses.Get(stepping->objects.Get(o).trussID).instance;
    for (KvTrussInstance* b : {&fresh, &kept}) {
        for (int32_t i = 0; i < b->velocity.Length; ++i)
            b->velocity[i] = Vec4{0.3f * float(i % 3), -0.2f, 0.1f * float(i), 0};
    }
    const float dT = 0.01f;
    for (int substep = 0; substep < 6; ++substep) {
        stepping->substepStamp += 1;
        if (substep == 2) {
            fresh.massScale = kept.massScale = 2.0f;
            fresh.imassScale = kept.imassScale = 0.5f;
        }
        if (substep == 3) truss->linkStiffness[5] = 9000.0f;
        for (KvTrussInstance* b : {&fresh, &kept}) {
            b->Gravity(Vec3{0, 0, -9.81f}, dT);
            if (substep != 4) b->Prepare(); // substep 4 starts from the impulses left over
            for (int i = 0; i < 4; ++i) b->Solve(dT);
        }
        ASSERT_TRUE(SameBits(fresh.velocity, kept.velocity)) << substep;
        fresh.Integrate(dT);
        kept.Integrate(dT);
        // The kept impulses reach linkImpulse as the substep integrates.
        ASSERT_TRUE(SameBits(fresh.linkImpulse, kept.linkImpulse)) << substep;
        ASSERT_TRUE(SameBits(fresh.position, kept.position)) << substep;
    }
    KvWorldOps::Destroy(stepping);
}

namespace {

// The links one after another as the solve defines them, each seeing the
// velocities the links before it left: the estimates in the four-wide prefix,
// true square roots and divisions after it.
void SolveInOrder(const KvTruss& _t, const KvTrussInstance& _b, std::vector<Vec4>& _v, std::vector<Vec4>& _impulse,
                  float _dT) {
    const float dT2 = _dT * _dT;
    for (int32_t i = 0; i < _t.LinkCount(); ++i) {
        const uint32_t A = _t.linkNodes[2 * i], B = _t.linkNodes[2 * i + 1];
        const float wA = _t.nodeIMass[A] * _b.imassScale, wB = _b.imassScale * _t.nodeIMass[B];
        const Vec4 P = _impulse[size_t(i)];
        const Vec4 vA{P.x * wA + _v[A].x, P.y * wA + _v[A].y, P.z * wA + _v[A].z, _v[A].w};
        const Vec4 vB{_v[B].x - P.x * wB, _v[B].y - P.y * wB, _v[B].z - P.z * wB, _v[B].w};
        const Vec4 pa = _b.position[A], pb = _b.position[B];
        const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
        const float k = _t.linkStiffness[i], c = _t.linkDamping[i];
        const float rest = _t.linkLength[i] + _b.linkPlastic[i];
        const float dvx = vB.x - vA.x, dvy = vB.y - vA.y, dvz = vB.z - vA.z;
        float nx, ny, nz, lambda;
        if (uint32_t(i) < _t.simdLinks) {
            const float lsq = dz * dz + (dx * dx + dy * dy);
            const float L = lsq * KvMath::rsqrt(lsq);
            const float iL = KvMath::rcp(L);
            nx = dx * iL, ny = dy * iL, nz = dz * iL;
            const float vn = nz * dvz + (nx * dvx + ny * dvy);
            const float m = KvMath::rcp(wA + wB);
            lambda = (m * ((-(k * vn)) * dT2 - (c * vn + k * (L - rest)) * _dT)) * KvMath::rcp(c * _dT + (dT2 * k + m));
        } else {
            const float L = std::sqrt((dx * dx + dy * dy) + dz * dz);
            nx = dx / L, ny = dy / L, nz = dz / L;
            const float vn = nz * dvz + (nx * dvx + ny * dvy);
            const float m = 1.0f / (wA + wB);
            lambda = (m * ((-(k * vn)) * dT2 - (c * vn + k * (L - rest)) * _dT)) / (c * _dT + (dT2 * k + m));
        }
        const Vec4 Pn{nx * lambda, ny * lambda, nz * lambda, 0.0f};
        _impulse[size_t(i)] = Pn;
        _v[A] = Vec4{vA.x - Pn.x * wA, vA.y - Pn.y * wA, vA.z - Pn.z * wA, vA.w};
        _v[B] = Vec4{vB.x + Pn.x * wB, vB.y + Pn.y * wB, vB.z + Pn.z * wB, vB.w};
    }
}

struct PrefixCase {
    const char* name;
    std::vector<std::array<uint32_t, 2>> links; // four-link groups first, then one more
    uint32_t simdLinks;
};

class LinkPrefix : public TrussTest, public ::testing::WithParamInterface<PrefixCase> {};

} // namespace

// Pairs of four-link groups that share no node run as eight at once, a pair
// that shares one runs its groups one after the other, and a last group on its
// own runs alone; every way gives the bits of the links in order.
TEST_P(LinkPrefix, GivesTheBitsOfTheLinksInOrder) {
    const PrefixCase& c = GetParam();
    std::vector<Vec3> nodes;
    for (int i = 0; i < 24; ++i) {
        nodes.push_back(Vec3{float(i % 5) * 0.61f, float(i % 3) * 0.47f + float(i) * 0.05f, float(i / 6) * 0.39f});
    }
    Nodes(nodes);
    for (int i = 0; i < 24; ++i) truss->nodeMass[i] = 0.5f + float(i % 4), truss->nodeIMass[i] = 1.0f / truss->nodeMass[i];
    std::vector<LinkSpec> links;
    for (size_t i = 0; i < c.links.size(); ++i) {
        links.push_back(LinkSpec{c.links[i][0], c.links[i][1], 0.4f + 0.03f * float(i), 500.0f + 40.0f * float(i),
                                 1.0f + 0.2f * float(i), 1.0f, 1.0f});
    }
    Links(links);
    ASSERT_EQ(truss->simdLinks, c.simdLinks);
    KvTrussInstance& b = Spawn();
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        b.velocity[i] = Vec4{0.11f * float(i % 7) - 0.3f, 0.2f - 0.05f * float(i), 0.07f * float(i % 4), 0.0f};
    }
    b.linkPlastic[1] = 0.02f;
    std::vector<Vec4> v(b.velocity.Ptr, b.velocity.Ptr + b.velocity.Length);
    std::vector<Vec4> impulse(size_t(truss->LinkCount()), Vec4{0, 0, 0, 0});
    b.Prepare();
    for (int pass = 0; pass < 3; ++pass) { // later passes take back the earlier impulses
        b.Solve(0.004f);
        SolveInOrder(*truss, b, v, impulse, 0.004f);
        for (int32_t i = 0; i < b.velocity.Length; ++i) {
            ASSERT_EQ(std::memcmp(&b.velocity[i], &v[size_t(i)], sizeof(Vec4)), 0) << "pass " << pass << " node " << i;
        }
        for (int32_t i = 0; i < truss->LinkCount(); ++i) {
            ASSERT_EQ(std::memcmp(&b.linkImpulse[i], &impulse[size_t(i)], sizeof(Vec4)), 0)
                << "pass " << pass << " link " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, LinkPrefix,
    ::testing::Values(
        PrefixCase{"Apart",
                   {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {0, 8}},
                   8},
        PrefixCase{"SharingANode",
                   {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {1, 9}, {10, 11}, {12, 13}, {14, 15}, {0, 8}},
                   8},
        PrefixCase{"LastGroupAlone",
                   {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15},
                    {16, 17}, {18, 19}, {20, 21}, {22, 23}, {3, 20}},
                   12},
        PrefixCase{"SharedThenApart",
                   {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {7, 8}, {9, 10}, {11, 12}, {13, 14},
                    {15, 16}, {17, 18}, {19, 20}, {21, 22}, {0, 23}, {1, 2}, {3, 4}, {5, 6}, {2, 9}},
                   16}),
    [](const ::testing::TestParamInfo<PrefixCase>& _info) { return std::string(_info.param.name); });
