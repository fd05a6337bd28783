#pragma once
// Single-line texts.
#include <memory>
#include <string>

#include "QbcadApi.h"
#include "cad/entity.h"

namespace cad {

class MText;

// A single line of text. The string is GBK. Position is the left end of the
// base line; for any alignment other than (left, base line) the alignment
// point is the one kept, and adjustAlignment() recomputes the position from
// it with the text engine's measure (see textengine.h).
class QBCAD_API Text : public Entity {
  QBCAD_DECLARE_CLASS(Text)
 public:
  enum HorzMode { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };
  enum VertMode { Base = 0, Bottom = 1, VMiddle = 2, Top = 3 };

  Text() = default;
  Text(const Point3& position, const std::string& text, const ObjectId& style, double height,
       double rotation);

  Point3 position() const;
  Status setPosition(const Point3& p);
  Point3 alignmentPoint() const;
  Status setAlignmentPoint(const Point3& p);
  // Whether an alignment point was set (a file's group 11): a save writes
  // it then also for a text at the left of its base line.
  bool hasAlignmentPoint() const;
  bool isDefaultAlignment() const;
  Status adjustAlignment(Database* db = nullptr);
  double height() const;
  Status setHeight(double h);  // InvalidInput for h <= 0
  double rotation() const;
  Status setRotation(double angle);
  double widthFactor() const;
  Status setWidthFactor(double f);  // InvalidInput for f <= 0
  double oblique() const;
  Status setOblique(double angle);
  int horizontalMode() const;
  Status setHorizontalMode(int mode);
  int verticalMode() const;
  Status setVerticalMode(int mode);
  std::string textString() const;
  Status setTextString(const std::string& gbk);
  ObjectId textStyle() const;
  Status setTextStyle(const ObjectId& style);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double thickness() const;
  Status setThickness(double t);
  bool isMirroredInX() const;
  Status mirrorInX(bool on);
  bool isMirroredInY() const;
  Status mirrorInY(bool on);

  // Width and height of the text by the text engine with its style's fonts.
  void measure(double& width, double& height) const;

  // A multi-line attribute's (or attribute definition's) text, as R2018
  // drawing files embed it; null for a single-line one. It is drawn,
  // measured and moved in place of the single line, which holds the first
  // line for readers that show only that. Plain texts have none.
  const MText* multilineText() const;
  // Keeps a copy (null: none); NotApplicable for a plain text.
  Status setMultilineText(const MText* text);

  void setDatabaseDefaults(Database* db) override;
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  // The outline box of the text.
  void pieces(std::vector<Piece>& out) const override;

 private:
  friend struct HostPeek;
  Vec3 direction() const;  // unit base-line direction in world coordinates
  Point3 position_, alignment_;
  Vec3 normal_{0, 0, 1};
  std::string text_;
  ObjectId style_;
  double height_ = 2.5, rotation_ = 0, widthFactor_ = 1, oblique_ = 0, thickness_ = 0;
  int hmode_ = Left, vmode_ = Base;
  bool mirrorX_ = false, mirrorY_ = false;
  bool heightSet_ = false, alignmentSet_ = false;
  // Shared by copies, replaced whole when it changes.
  std::shared_ptr<const MText> multiline_;
};

}  // namespace cad
