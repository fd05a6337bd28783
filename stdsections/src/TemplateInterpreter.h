// The reduced template interpreter of the section templates and the
// conversion of its entities into section curves.
#pragma once

#include <string>
#include <vector>

#include "LightEntities.h"
#include "SectionCurves.h"

class xExpression;
class XmlNode;

struct TemplateProperty {
  std::wstring name, caption, desc;
  double value = 0;
};

// Runs the statements of one template over an expression context (borrowed)
// into its own container.
class entityOutput {
 public:
  explicit entityOutput(xExpression& context);
  virtual ~entityOutput() = default;
  // 0 go on, 1 not handled, 2 break, 3 continue, 4 terminate.
  virtual int Parse(const XmlNode& statement);

  LightEntityContainer& container() { return container_; }
  const std::vector<TemplateProperty>& properties() const { return properties_; }

 private:
  int runChildren(const XmlNode& parent);
  xExpression& context_;
  LightEntityContainer container_;
  std::vector<TemplateProperty> properties_;
};

qbEntity* parseLine(xExpression& context, const XmlNode& element);
qbEntity* parseCircle(xExpression& context, const XmlNode& element);
qbEntity* parseArc(xExpression& context, const XmlNode& element);
qbEntity* parseDimLength(xExpression& context, const XmlNode& element);
void declareValue(xExpression& context, const XmlNode& element);

// The curves of the entities, turned about the origin by the angle (degrees)
// and moved by the offset.
quorbel::CurveList entitiesToCurves(const LightEntityContainer& container, double angleDegrees,
                                    double offsetX, double offsetY);

// One input of a template: name, caption, description and default value.
struct TemplateInput {
  std::wstring name, caption, desc;
  double defaultValue = 0;
};
std::vector<TemplateInput> templateInputs(const XmlNode& templ);

// Runs a template with the given input values (by input name) into the
// interpreter: "M_PI" and one real per value; false when the template lacks
// its inputs or its statements. The evaluator's exceptions pass.
bool runTemplate(const XmlNode& templ, const std::vector<std::pair<std::wstring, double>>& values,
                 xExpression& context, entityOutput& output);
