#include <cstring>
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
