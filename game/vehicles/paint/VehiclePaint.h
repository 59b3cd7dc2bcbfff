#pragma once

#include <memory>
#include <vector>

#include "game/vehicles/data/PaintSlot.h"
#include "game/vehicles/data/PaintSpec.h"
#include "platform/scene/Component.h"

namespace Platform {
class Material;
}

namespace Bentfold::Vehicles {

// Paints a car's renderers through private copies of the finish material: one
// for the primary and one for the secondary colour, and two-sided variants of
// both when a slot asks for them. The copies are the car's own; it destroys them.
class VehiclePaint : public Platform::Component {
public:
    // The shader property ids of "_BaseColor" and "_Cull", looked up once.
    static int BaseColor();
    static int Cull();

    // Before the car runs (the mod car builder); a missing list becomes an empty one.
    void Setup(std::vector<PaintSlot> _slots, const PaintSpec& _default);
    // A paint without a finish takes the car's own; with neither nothing changes.
    void Apply(const PaintSpec& _paint);
    PaintSpec defaultPaint() const { return m_default; }
    const PaintSpec& current() const { return m_current; }
    void setCurrent(const PaintSpec& _paint) { m_current = _paint; }

protected:
    // "m_slotRenderers" (object paths), "m_slotPrimary" and "m_slotSecondary" (a list of slot
    // indices per renderer), "m_slotDoubleSided"; "m_default": {"shader", "properties",
    // "primary", "secondary"} makes the car's own finish.
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Start() override;
    void OnDestroy() override;

private:
    static void Rebuild(std::shared_ptr<Platform::Material>& _private, const Platform::Material& _finish,
                        Platform::Color _color, bool _twoSided);

    std::vector<PaintSlot> m_slots;
    PaintSpec m_default;
    std::shared_ptr<Platform::Material> m_primary;
    std::shared_ptr<Platform::Material> m_secondary;
    std::shared_ptr<Platform::Material> m_primaryTwoSided;
    std::shared_ptr<Platform::Material> m_secondaryTwoSided;
    PaintSpec m_current;
};

} // namespace Bentfold::Vehicles
