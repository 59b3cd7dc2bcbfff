#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SoftScene.h"
#include "runtime/components/KvConstraint.h"

// A wheel on a frame, from the fixture trusses "Trusses/Frame" (the 1 m soft
// box with its top nodes in "Top" and the axle on its edge from "AxleA", node
// 1, to "AxleB", node 5, both in "Axle") and "Trusses/Wheel" (hub nodes "HubA"
// and "HubB" 1 m apart on the "Axis", a rim of six 1 kg nodes at 0.3 m in
// "Rim"). With the frame's object at F, the wheel's at F + (0.5, -0.5, 0)
// puts the hubs on the axle nodes.
namespace ComponentTest {

class WheelScene : public SoftScene {
protected:
    using Snap = KvConstraint::Snap;
    using SnapType = KvConstraint::SnapType;

    static constexpr Platform::Vec3 FramePosition{0.0f, 3.0f, 0.0f};
    static constexpr Platform::Vec3 WheelPosition{0.5f, 2.5f, 0.0f};

    static std::shared_ptr<KvTruss> Truss(const std::string& _name) {
        return Platform::Resources::Load<KvTruss>("Trusses/" + _name);
    }

    static Snap MakeSnap(SnapType _type, std::string _node, std::string _featureB = "", float _strength = 1e30f) {
        Snap snap;
        snap.type = _type;
        snap.node = std::move(_node);
        snap.featureB = std::move(_featureB);
        snap.strength = _strength;
        return snap;
    }

    // A soft body of `_truss` with a constraint that `_setup` configures before
    // both are enabled.
    template <class F>
    static KvConstraint& Constrained(std::string _name, std::shared_ptr<KvTruss> _truss, Platform::Vec3 _position,
                                     F _setup) {
        KvConstraint* constraint = nullptr;
        MakeSoftBody(std::move(_name), _position, [&](KvSoftBody& _body) {
            _body.Setup(std::move(_truss), {nullptr}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, true, 0.2f,
                        2.0f);
            constraint = &_body.gameObject().AddComponent<KvConstraint>();
            _setup(*constraint);
        });
        return *constraint;
    }

    // The frame, pinned to the world by its top nodes.
    static KvConstraint& PinnedFrame(Platform::Vec3 _position = FramePosition) {
        return Constrained("Frame", Truss("Frame"), _position, [](KvConstraint& _c) {
            _c.Setup(nullptr, {MakeSnap(SnapType::Point, "Top")}, true, false, "", 0.0f);
        });
    }

    // The wheel held on the frame's axle by a node snap and an edge snap, with
    // a motor about its axis.
    static KvConstraint& WheelOn(KvSoftBody& _frame, float _rate, float _torque) {
        return Constrained("Wheel", Truss("Wheel"), WheelPosition, [&](KvConstraint& _c) {
            _c.Setup(&_frame, {MakeSnap(SnapType::Node, "HubA", "AxleA"), MakeSnap(SnapType::Edge, "HubB", "Axle")},
                     true, true, "Axis", _torque);
            _c.setMotorRate(_rate);
        });
    }

    // The wheel's angular momentum and moment of inertia about the line
    // through its hub nodes (nodes 0 and 1), from every node.
    struct Spin {
        float momentum = 0.0f;
        float inertia = 0.0f;
        float rate() const { return momentum / inertia; }
    };
    static Spin SpinOf(const KvSoftBody& _wheel) {
        const auto positions = _wheel.nodePosition();
        const auto velocities = _wheel.nodeVelocity();
        const Platform::Vec3 p0 = positions[0];
        const Platform::Vec3 axis = Platform::Normalized(positions[1] - p0);
        Spin spin;
        for (int32_t i = 0; i < positions.Count(); ++i) {
            const float mass = _wheel.truss()->nodeMass[static_cast<std::size_t>(i)];
            const Platform::Vec3 r = positions[i] - p0;
            const Platform::Vec3 radial = r - axis * Platform::Dot(axis, r);
            spin.momentum += mass * Platform::Dot(Platform::Cross(radial, velocities[i]), axis);
            spin.inertia += mass * Platform::LengthSquared(radial);
        }
        return spin;
    }

    // How far a world point lies from the line through two others.
    static float DistanceFromLine(Platform::Vec3 _p, Platform::Vec3 _a, Platform::Vec3 _b) {
        const Platform::Vec3 e = Platform::Normalized(_b - _a);
        const Platform::Vec3 d = _p - _a;
        return Platform::Length(d - e * Platform::Dot(e, d));
    }
};

} // namespace ComponentTest
