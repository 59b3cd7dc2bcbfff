#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/render/Image.h"
#include "tools/mapgen/generator/HeightField.h"
#include "tools/mapgen/generator/SceneJson.h"
#include "tools/mapgen/generator/Shape.h"
#include "tools/raster/Raster.h"

// Lays out one map scene: each call adds a root object to the scene file and
// what it shows to the preview picture, so the two always agree.
class MapBuilder {
public:
    struct Atmosphere {
        Platform::Vec3 sunDirection{-0.45f, -1.0f, 0.55f};
        Platform::Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
        float sunIntensity = 1.15f;
        Platform::Color skyZenith{0.29f, 0.5f, 0.86f, 1.0f};
        Platform::Color skyHorizon{0.78f, 0.85f, 0.93f, 1.0f};
        Platform::Color ambientSky{0.52f, 0.6f, 0.72f, 1.0f};
        Platform::Color ambientEquator{0.44f, 0.45f, 0.44f, 1.0f};
        Platform::Color ambientGround{0.27f, 0.25f, 0.22f, 1.0f};
    };

    // The world settings every map runs with, and its light.
    explicit MapBuilder(const Atmosphere& _atmosphere);

    void Terrain(const HeightField& _field, Platform::Color _ground, const std::vector<float>& _grass,
                 Platform::Color _grassColor);
    // An immovable box, its centre at _center, turned _yaw degrees.
    void StaticBox(const std::string& _name, Platform::Vec3 _center, Platform::Vec3 _size, float _yaw,
                   Platform::Color _color);
    // An immovable triangle mesh in the frame of an object at _position turned _yaw degrees.
    void StaticMesh(const std::string& _name, Platform::Vec3 _position, float _yaw, const Shape& _shape,
                    Platform::Color _color, bool _convex = false);
    // Something seen but not touched (road paint, window bands).
    void Decal(const std::string& _name, const Shape& _shape, Platform::Color _color);
    // A water volume: a trigger box whose top face is the water's surface.
    void Water(const std::string& _name, Platform::Vec3 _center, Platform::Vec3 _size, float _drag,
               Platform::Color _color);
    // A soft-body prop hung by its truss's "Axis" nodes at _pivot and kept swinging.
    void Swing(const std::string& _name, Platform::Vec3 _pivot, const std::string& _truss, const Shape& _surface,
               int _axisNodeA, int _axisNodeB, Platform::Color _color);
    void SpawnPoint(Platform::Vec3 _position, float _yaw);

    std::string SceneText() const { return SceneJson::SceneText(m_roots); }
    // The map seen from _eye, 640 by 360 pixels.
    Platform::Image Preview(Platform::Vec3 _eye, Platform::Vec3 _target, float _fieldOfView) const;

private:
    void Show(Shape _shape, Platform::Color _color) { m_picture.emplace_back(std::move(_shape), _color); }

    Atmosphere m_atmosphere;
    std::vector<SceneJson::Json> m_roots;
    std::vector<std::pair<Shape, Platform::Color>> m_picture;
};
