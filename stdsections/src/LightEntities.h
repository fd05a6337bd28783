// Light entities produced by the section templates and their container.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SectionCurves.h"

// Base of the light entities; inverse marks a boundary traversed backwards.
class qbEntity {
 public:
  virtual bool IsKindOf(int kind) const;
  virtual qbEntity* Clone() const;
  virtual ~qbEntity() = default;

  bool inverse = false;
};

class qbLine : public qbEntity {
 public:
  bool IsKindOf(int kind) const override { return kind == 1; }
  qbEntity* Clone() const override { return new qbLine(*this); }
  quorbel::Point3 start, end;
};

class qbCircle2d : public qbEntity {
 public:
  bool IsKindOf(int kind) const override { return kind == 2; }
  qbEntity* Clone() const override { return new qbCircle2d(*this); }
  quorbel::Point3 center;
  double radius = 0;
};

class qbArc2d : public qbEntity {
 public:
  bool IsKindOf(int kind) const override { return kind == 2 || kind == 3; }
  qbEntity* Clone() const override { return new qbArc2d(*this); }
  quorbel::Point3 center;
  double radius = 0;
  bool threePoints = false;
  double startAngle = 0, endAngle = 0;
  quorbel::Point3 first, second, third;
};

class qbDimLength : public qbEntity {
 public:
  bool IsKindOf(int kind) const override { return kind == 4; }
  qbEntity* Clone() const override { return new qbDimLength(*this); }
  quorbel::Point3 start, end, dimPoint;
  std::wstring text;
  double textHeight = 3.5, textWidthFactor = 0.7;
  int dimType = 0, decimals = 0;
};

// Not a number becomes 1, beyond +-1e30 becomes +-100.
double clampNumber(double value);

// An owning list of entities with the extents of everything pushed.
class LightEntityContainer {
 public:
  LightEntityContainer() = default;
  LightEntityContainer(const LightEntityContainer&) = delete;
  LightEntityContainer& operator=(const LightEntityContainer&) = delete;

  // Takes ownership; clamps the entity's numbers, fits a three-point arc and
  // grows the extents.
  void pushEntity(qbEntity* entity);
  void clear();
  std::size_t count() const { return entities_.size(); }
  auto begin() const { return entities_.begin(); }
  auto end() const { return entities_.end(); }

  double maxX = 0, minX = 0, maxY = 0, minY = 0;

 private:
  void grow(double x, double y);
  std::vector<std::unique_ptr<qbEntity>> entities_;
  bool growing_ = false;  // the first point of the first entity was taken
};
