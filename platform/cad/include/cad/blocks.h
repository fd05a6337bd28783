#pragma once
// Multiline texts, attribute definitions and attributes, block references and
// multiple inserts.
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/text.h"
#include "cad/textengine.h"

namespace cad {

// Multiline text: contents (GBK; "\P" or a line break starts a new line;
// inline format codes, TextEngine::mtextLines), insertion point, attachment
// (1 top left .. 9 bottom right), direction in its plane, text height,
// reference width (kept; lines are not wrapped), line spacing. Measured with
// the text engine: each line's width by the metric over its formatted runs,
// lines 5/3 x their height x factor apart.
class QBCAD_API MText : public Entity {
  QBCAD_DECLARE_CLASS(MText)
 public:
  enum Attachment { TopLeft = 1, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight,
                    BottomLeft, BottomCenter, BottomRight };
  // The fill behind the text as a file gives it, kept to be written back
  // (the picture does not paint it). Each value -1 (the scale 0, the name
  // empty) when the file gives none.
  struct Background {
    int fill = -1;          // 90: 0 none, 1 the colour below, 2 the window's, 3 the drawing's; 16 a frame
    int colorNumber = -1;   // 63: colour number 0..256
    int trueColor = -1;     // 421: 0xRRGGBB
    std::string colorName;  // 431: a colour book's name
    double scale = 0;       // 45: the fill's box against the text's
    int transparency = -1;  // 441
    bool operator==(const Background&) const = default;
  };
  MText() = default;

  Point3 location() const;
  Status setLocation(const Point3& p);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  Vec3 direction() const;
  Status setDirection(const Vec3& d);
  double rotation() const;
  Status setRotation(double angle);
  double width() const;
  Status setWidth(double w);
  double textHeight() const;
  Status setTextHeight(double h);
  ObjectId textStyle() const;
  Status setTextStyle(const ObjectId& style);
  int attachment() const;
  Status setAttachment(int a);
  // Changes the attachment keeping the text where it is (moves the location).
  Status setAttachmentMovingLocation(int a);
  int flowDirection() const;
  Status setFlowDirection(int d);
  std::string contents() const;
  Status setContents(const std::string& gbk);
  int lineSpacingStyle() const;
  Status setLineSpacingStyle(int s);
  double lineSpacingFactor() const;
  Status setLineSpacingFactor(double f);
  // The height the text's box was given (0 none), which CAD programs keep
  // for the text's frame; it scales with the text.
  double definedHeight() const;
  Status setDefinedHeight(double h);
  const Background& background() const;
  // Refuses numbers out of their ranges: fill 0..31, colour number 0..256,
  // true colour 0..0xFFFFFF, scale finite and 0 or above.
  Status setBackground(const Background& b);
  double actualHeight() const;
  double actualWidth() const;
  // The four corners of the text's box (world coordinates), counter-clockwise
  // from the top left.
  std::vector<Point3> boundingPoints() const;

  void setDatabaseDefaults(Database* db) override;
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  // A line as drawn: its formatted runs, their widths, its width and height
  // (its tallest run's, or the height where it ends when it has none).
  struct Line {
    std::vector<MTextRun> runs;
    std::vector<double> widths;
    double width = 0, height = 0;
  };
  std::vector<Line> layout() const;
  void measure(double& w, double& h) const;
  // Draws the text with `own` for its runs of no colour of their own (a
  // multi-line attribute's text takes the attribute's).
  void drawWith(DrawContext& ctx, const Color& own) const;
  friend class Text;
  Vec3 xDir() const;
  Point3 topLeft(double w, double h) const;
  Point3 location_;
  Vec3 normal_{0, 0, 1}, direction_{1, 0, 0};
  double width_ = 0, height_ = 2.5, spacing_ = 1, definedHeight_ = 0;
  ObjectId style_;
  int attachment_ = TopLeft, flow_ = 1, spacingStyle_ = 1;
  std::string contents_;
  Background background_;
};

// Attribute definition in a block: a text with a tag and a prompt.
class QBCAD_API AttributeDefinition : public Text {
  QBCAD_DECLARE_CLASS(AttributeDefinition)
 public:
  AttributeDefinition() = default;
  AttributeDefinition(const Point3& position, const std::string& text, const std::string& tag,
                      const std::string& prompt, const ObjectId& style);
  std::string tag() const;
  Status setTag(const std::string& t);
  std::string prompt() const;
  Status setPrompt(const std::string& p);
  bool isInvisible() const;
  Status setInvisible(bool on);
  bool isConstant() const;
  Status setConstant(bool on);
  bool isVerifiable() const;
  Status setVerifiable(bool on);
  bool isPreset() const;
  Status setPreset(bool on);
  int fieldLength() const;
  Status setFieldLength(int n);

 private:
  std::string tag_, prompt_;
  bool invisible_ = false, constant_ = false, verifiable_ = false, preset_ = false;
  int fieldLength_ = 0;
};

// Attribute of a block reference.
class QBCAD_API Attribute : public Text {
  QBCAD_DECLARE_CLASS(Attribute)
 public:
  Attribute() = default;
  Attribute(const Point3& position, const std::string& text, const std::string& tag,
            const ObjectId& style);
  std::string tag() const;
  Status setTag(const std::string& t);
  bool isInvisible() const;
  Status setInvisible(bool on);
  bool isConstant() const;
  bool isVerifiable() const;
  bool isPreset() const;
  // The flags a definition gives (set from a file; otherwise they come with
  // setAttributeFromBlock).
  Status setFlags(bool constant, bool verifiable, bool preset);
  int fieldLength() const;
  Status setFieldLength(int n);
  // Takes the definition's properties and places the text by the block
  // transform (without a definition: just the transform).
  Status setAttributeFromBlock(const Matrix3d& blockTransform);
  Status setAttributeFromBlock(const AttributeDefinition& def, const Matrix3d& blockTransform);

 private:
  std::string tag_;
  bool invisible_ = false, constant_ = false, verifiable_ = false, preset_ = false;
  int fieldLength_ = 0;
};

// Reference to a block-table record, placed by position, scale factors,
// rotation and normal. Its attributes are objects it owns.
class QBCAD_API BlockReference : public Entity {
  QBCAD_DECLARE_CLASS(BlockReference)
 public:
  BlockReference() = default;
  BlockReference(const Point3& position, const ObjectId& block);

  ObjectId blockTableRecord() const;
  // InvalidInput for a block that would then insert itself (the reference
  // sits in a block that `block` is or inserts at any depth).
  Status setBlockTableRecord(const ObjectId& block);
  // Whether block `from` is block `target` or inserts it at any depth.
  static bool blockReaches(const ObjectId& from, const ObjectId& target);
  Point3 position() const;
  Status setPosition(const Point3& p);
  Vec3 scaleFactors() const;
  Status setScaleFactors(const Vec3& s);  // InvalidInput for a zero factor
  double rotation() const;
  Status setRotation(double angle);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  // Block coordinates (relative to the block's origin) to world.
  Matrix3d blockTransform() const;
  // Sets position, scale, rotation and normal from a transform (uniform or
  // axis-aligned scaling); NotApplicable otherwise.
  Status setBlockTransform(const Matrix3d& m);
  // Takes a new attribute. When the reference is in a database the attribute
  // is added to it and left open for write for the caller to close; else it
  // is kept and added when the reference is appended.
  Status appendAttribute(Attribute* attribute, ObjectId* out = nullptr);
  std::vector<ObjectId> attributeIds() const;

  void setDatabaseDefaults(Database* db) override;
  void appendOwnedObjects() override;
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  // The block's entities transformed into place (new entities).
  Status explode(std::vector<std::unique_ptr<Entity>>& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 protected:
  // Entities of the block in world placement, as clones.
  void placedEntities(std::vector<std::unique_ptr<Entity>>& out, const Matrix3d& extra) const;
  // The copies of the block it places: rows x columns, spaced along its
  // turned axes (one copy for a plain reference). Walked copy by copy,
  // never gathered: an array of 30000 x 30000 takes no memory.
  struct Layout {
    int rows = 1, columns = 1;
    double rowSpacing = 0, columnSpacing = 0;
  };
  virtual Layout layout() const;

 private:
  ObjectId block_;
  Point3 position_;
  Vec3 scale_{1, 1, 1}, normal_{0, 0, 1};
  double rotation_ = 0;
  std::vector<Handle> attributes_;
  std::vector<std::unique_ptr<Attribute>> pendingAttributes_;
  friend class Database;
  friend struct BlockCaches;

 public:
  BlockReference(const BlockReference& o);
};

// A block reference repeated in rows and columns.
class QBCAD_API MInsertBlock : public BlockReference {
  QBCAD_DECLARE_CLASS(MInsertBlock)
 public:
  MInsertBlock() = default;
  MInsertBlock(const Point3& position, const ObjectId& block, int columns, int rows,
               double columnSpacing, double rowSpacing);
  int columns() const;
  Status setColumns(int n);
  int rows() const;
  Status setRows(int n);
  double columnSpacing() const;
  Status setColumnSpacing(double d);
  double rowSpacing() const;
  Status setRowSpacing(double d);

 protected:
  Layout layout() const override;

 private:
  int columns_ = 1, rows_ = 1;
  double columnSpacing_ = 0, rowSpacing_ = 0;
};

}  // namespace cad
