// Bill-of-materials model and the material-table statements of the module
// interpreter: matTable, matMember, matPart, endMatMember, endMatTable.
#include "MaterialTable.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EntityContainer.h"
#include "InterpreterState.h"
#include "StatementAttributes.h"
#include "entityOutput.h"
#include "os/number_text.h"
#include "qbEntities.h"

using statement::attr;

MatPart::MatPart() = default;
MatPart::MatPart(const MatPart& other) = default;
MatPart& MatPart::operator=(const MatPart& other) = default;
MatPart::MatPart(MatPart&& other) noexcept = default;
MatPart& MatPart::operator=(MatPart&& other) noexcept = default;
MatPart::~MatPart() = default;

MatMember::MatMember() = default;
MatMember::MatMember(const MatMember& other) = default;
MatMember& MatMember::operator=(const MatMember& other) = default;
MatMember::MatMember(MatMember&& other) noexcept = default;
MatMember& MatMember::operator=(MatMember&& other) noexcept = default;
MatMember::~MatMember() = default;

MatTable::MatTable()
    : hasInsertPoint(false),
      totalLength(false),
      totalQuantity(false),
      totalWeight(true),
      totalPainting(false) {}
MatTable::MatTable(const MatTable& other) = default;
MatTable& MatTable::operator=(const MatTable& other) = default;
MatTable::MatTable(MatTable&& other) noexcept = default;
MatTable& MatTable::operator=(MatTable&& other) noexcept = default;
MatTable::~MatTable() = default;

const std::wstring MatTable::g_strDefaultColNames[10] = {
    L"构件", L"零件", L"规格", L"长度(mm)", L"单重(kg)", L"数量", L"重量(kg)", L"材质",
    L"单件油漆面积(mm*mm)", L"油漆面积(mm*mm)"};

namespace {

// Columns in the order they are laid out.
enum Column {
    colMember,
    colPart,
    colSpec,
    colLength,
    colQuantity,
    colPerWeight,
    colWeight,
    colPerPainting,
    colPainting,
    colMaterial,
    colNote,
    colCount
};

struct ColumnInfo {
    const wchar_t* titleAttribute;  // attribute of matTable that sets the title
    const wchar_t* defaultTitle;
    std::wstring MatTable::*title;
    std::wstring MatPart::*text;  // null for the member column
};

const ColumnInfo kColumns[colCount] = {
    {L"memberName", L"构件", &MatTable::memberTitle, nullptr},
    {L"partName", L"零件", &MatTable::partTitle, &MatPart::name},
    {L"spec", L"规格", &MatTable::specTitle, &MatPart::spec},
    {L"length", L"长度(mm)", &MatTable::lengthTitle, &MatPart::length},
    {L"quantity", L"数量", &MatTable::quantityTitle, &MatPart::quantity},
    {L"perWeight", L"单重(kg)", &MatTable::perWeightTitle, &MatPart::perWeight},
    {L"weight", L"重量(kg)", &MatTable::weightTitle, &MatPart::weight},
    {L"perPainting", L"单件油漆面积(m^2)", &MatTable::perPaintingTitle, &MatPart::perPainting},
    {L"painting", L"油漆面积(m^2)", &MatTable::paintingTitle, &MatPart::painting},
    {L"material", L"材质", &MatTable::materialTitle, &MatPart::material},
    {L"note", L"备注", &MatTable::noteTitle, &MatPart::note},
};

bool isSummed(int column) {
    return column == colLength || column == colQuantity || column == colWeight ||
           column == colPainting;
}

bool totalFlag(const MatTable& table, int column) {
    switch (column) {
        case colLength: return table.totalLength;
        case colQuantity: return table.totalQuantity;
        case colWeight: return table.totalWeight;
        case colPainting: return table.totalPainting;
        default: return false;
    }
}

// A number as a row or total shows it: its twelve significant digits as
// the base library writes a number into a text, cut to two decimals (no
// rounding, no zeros added). A number in exponent form is shown whole:
// cutting "1.25e+25" behind the point would show another number. A number
// that is not finite has no text: the statement fails.
std::wstring shownNumber(double value) {
    const std::optional<std::wstring> text = os::shortest_wtext(value);
    if (!text) throw xExpressionError(xExpressionError::kNotFinite);
    if (text->find_first_of(L"eE") != std::wstring::npos) return *text;
    os::Decimals cutToTwo{2};
    cutToTwo.cut = true;
    cutToTwo.fill = false;
    return *os::decimal_wtext(value, cutToTwo);
}

// The total of a summed column, added up from the texts the rows show, as a
// drafter adds them by hand: texts that are plain decimals with at most two
// decimals are summed exactly in hundredths; any other text (an exponent form,
// more decimals, no number at all) and a sum too large for the hundredths
// count are added as the base library reads them.
class ShownTotal {
public:
    void add(const std::wstring& text) {
        if (text.empty()) return;
        long long hundredths = 0;
        if (parseHundredths(text, hundredths) &&
            !__builtin_add_overflow(m_hundredths, hundredths, &m_hundredths))
            return;
        m_rest += lexical_cast<double>(text, 0.0);
        m_inexact = true;
    }

    std::wstring text() const {
        if (m_inexact) return shownNumber(static_cast<double>(m_hundredths) / 100 + m_rest);
        // Written as the base library writes a number: no trailing zeros.
        const bool negative = m_hundredths < 0;
        const unsigned long long magnitude =
            negative ? 0ULL - static_cast<unsigned long long>(m_hundredths)
                     : static_cast<unsigned long long>(m_hundredths);
        std::wstring out = negative ? L"-" : L"";
        out += std::to_wstring(magnitude / 100);
        const unsigned fraction = static_cast<unsigned>(magnitude % 100);
        if (fraction != 0) {
            out += L'.';
            out += static_cast<wchar_t>(L'0' + fraction / 10);
            if (fraction % 10 != 0) out += static_cast<wchar_t>(L'0' + fraction % 10);
        }
        return out;
    }

private:
    // "[+-]digits[.digits]" with at most two decimals and a digit somewhere.
    static bool parseHundredths(const std::wstring& text, long long& out) {
        std::size_t i = 0;
        const bool negative = i < text.size() && text[i] == L'-';
        if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
        long long value = 0;
        int digits = 0;
        auto digit = [&](wchar_t ch) {
            return !__builtin_mul_overflow(value, 10LL, &value) &&
                   !__builtin_add_overflow(value, static_cast<long long>(ch - L'0'), &value);
        };
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits)
            if (!digit(text[i])) return false;
        int decimals = 0;
        if (i < text.size() && text[i] == L'.') {
            for (++i; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++decimals)
                if (decimals == 2 || !digit(text[i])) return false;
        }
        if (i != text.size() || digits + decimals == 0) return false;
        for (; decimals < 2; ++decimals)
            if (!digit(L'0')) return false;
        out = negative ? -value : value;
        return true;
    }

    long long m_hundredths = 0;
    double m_rest = 0;
    bool m_inexact = false;
};

// About the memory a part row takes: the row and each text that does not fit
// in the row itself, with the allocator's overhead.
std::size_t bytesOf(const MatPart& part) {
    std::size_t bytes = sizeof(MatPart);
    for (const std::wstring* text : {&part.name, &part.spec, &part.material, &part.length, &part.quantity,
                                     &part.perWeight, &part.weight, &part.perPainting, &part.painting, &part.note})
        if (text->capacity() > std::wstring().capacity()) bytes += (text->capacity() + 1) * sizeof(wchar_t) + 16;
    return bytes;
}

MatTableState& stateOf(EntityContainer& container) {
    if (!container.matTableState) container.matTableState = std::make_shared<MatTableState>();
    return *container.matTableState;
}

// Members in drawing order: each member followed by its sub-members, depth first.
void flatten(const std::vector<MatMember>& members, std::vector<const MatMember*>& out) {
    for (const MatMember& member : members) {
        out.push_back(&member);
        flatten(member.subMembers, out);
    }
}

// Lays the table out and pushes its lines and texts; false when it has no part row.
// Raises the beyond-range error (and pushes nothing) when a value of the table
// is beyond what a drawing holds, and the ceiling's error (and makes nothing)
// when its entities would take the run past the entity ceiling.
class TableDrawer {
public:
    TableDrawer(EntityContainer& container, const MatTable& table, double scale)
        : m_container(container), m_table(table), m_scale(scale) {}

    bool draw() {
        const double h = 3 * m_scale;
        const double c = 0.7 * h;
        const double rowHeight = 2 * h;

        for (int column = 0; column < colCount; ++column) {
            const std::wstring& title = m_table.*kColumns[column].title;
            if (title.empty()) continue;
            m_shown.push_back(column);
            m_width.push_back(c * static_cast<double>(title.size()));
        }
        if (m_shown.empty()) return false;
        const bool memberShown = m_shown.front() == colMember;

        std::vector<const MatMember*> members;
        flatten(m_table.members, members);
        ShownTotal totals[colCount];
        std::size_t rows = 0;
        // The entities the table takes, counted before any is made: the
        // borders and column lines, the titles and "合计", a line per row,
        // the texts shown, the member names and the totals.
        std::size_t count = 4 + 2 * m_shown.size() + 1;
        for (const MatMember* member : members) {
            if (memberShown) {
                m_width[0] = std::max(m_width[0], c * static_cast<double>(member->name.size()));
                ++count;
            }
            for (const MatPart& part : member->parts) {
                ++rows;
                ++count;
                for (std::size_t k = memberShown ? 1 : 0; k < m_shown.size(); ++k) {
                    const std::wstring& text = part.*kColumns[m_shown[k]].text;
                    m_width[k] = std::max(m_width[k], c * static_cast<double>(text.size()));
                    if (isSummed(m_shown[k])) totals[m_shown[k]].add(text);
                    if (!text.empty()) ++count;
                }
            }
        }
        if (rows == 0) return false;
        rows += 2;
        for (std::size_t k = 0; k < m_shown.size(); ++k)
            if (isSummed(m_shown[k]) && totalFlag(m_table, m_shown[k])) ++count;
        // Drawn whole within the run's entity ceiling or not at all, and
        // nothing of it made when it would not fit.
        interpreter::requireRoom(m_container, count);
        m_made.reserve(count);

        std::vector<std::wstring> totalTexts(m_shown.size());
        std::vector<bool> marked(m_shown.size() + 1, false);
        for (std::size_t k = 0; k < m_shown.size(); ++k) {
            if (!isSummed(m_shown[k])) continue;
            totalTexts[k] = totals[m_shown[k]].text();
            m_width[k] = std::max(m_width[k], c * static_cast<double>(totalTexts[k].size()));
            if (totalFlag(m_table, m_shown[k])) marked[k] = marked[k + 1] = true;
        }
        double tableWidth = 0;
        std::vector<double> left(m_shown.size());
        for (std::size_t k = 0; k < m_shown.size(); ++k) {
            m_width[k] += h;
            left[k] = tableWidth;
            tableWidth += m_width[k];
        }
        const double tableHeight = rowHeight * static_cast<double>(rows);

        line(0, 0, 0, -tableHeight);
        line(0, 0, tableWidth, 0);
        line(0, -rowHeight, tableWidth, -rowHeight);
        line(0, -tableHeight, tableWidth, -tableHeight);
        for (std::size_t k = 0; k < m_shown.size(); ++k) {
            const double x = left[k] + m_width[k];
            const bool full = marked[k + 1] || k == 0 || k + 1 == m_shown.size();
            line(x, 0, x, full ? -tableHeight : -(tableHeight - rowHeight));
        }
        for (std::size_t k = 0; k < m_shown.size(); ++k)
            text(m_table.*kColumns[m_shown[k]].title, left[k] + h / 2, -rowHeight + h / 2);

        // Part texts start after the member column; without one, at the left border.
        const double partsLeft = memberShown ? m_width[0] : 0;
        double cursor = -rowHeight;
        for (const MatMember* member : members) {
            const double before = cursor;
            for (std::size_t i = 0; i < member->parts.size(); ++i) {
                const MatPart& part = member->parts[i];
                cursor -= rowHeight;
                const bool last = i + 1 == member->parts.size();
                line(last ? 0 : partsLeft, cursor, tableWidth, cursor);
                double x = partsLeft;
                for (std::size_t k = memberShown ? 1 : 0; k < m_shown.size(); ++k) {
                    const std::wstring& value = part.*kColumns[m_shown[k]].text;
                    if (!value.empty()) text(value, x + h / 2, cursor + h / 2);
                    x += m_width[k];
                }
            }
            if (memberShown) {
                const double middle = (before + cursor) / 2;
                text(member->name, h / 2, middle - rowHeight / 2 + h / 2);
            }
        }

        text(L"合计", h / 2, -tableHeight + h / 2);
        for (std::size_t k = 0; k < m_shown.size(); ++k)
            if (isSummed(m_shown[k]) && totalFlag(m_table, m_shown[k]))
                text(totalTexts[k], left[k] + h / 2, -tableHeight + h / 2);
        // All or nothing: a table placed beyond the drawing's range adds none.
        interpreter::pushWhole(m_container, m_made);
        return true;
    }

private:
    GeVecPt3D at(double x, double y) const {
        const GeVecPt3D& origin = m_table.insertPoint;
        return GeVecPt3D(origin.x + x, origin.y + y, origin.z);
    }

    void line(double x1, double y1, double x2, double y2) {
        m_made.push_back(std::make_unique<qbLine>(at(x1, y1), at(x2, y2)));
    }

    void text(const std::wstring& value, double x, double y) {
        auto entity = std::make_unique<qbText>(at(x, y), 0.0, value);
        entity->textHeight = 3;
        entity->drawingScale = m_scale;
        entity->textWidthFactor = 0.7;
        m_made.push_back(std::move(entity));
    }

    EntityContainer& m_container;
    const MatTable& m_table;
    double m_scale;
    std::vector<int> m_shown;      // shown columns in layout order
    std::vector<double> m_width;   // their widths
    std::vector<std::unique_ptr<qbEntityBase>> m_made;  // pushed once all are made
};

}  // namespace

ParserResult entityOutput::ParserMatTable(XmlNode& statement) {
    return interpreter::guarded([&] {
        if (!ownsContainer) return prDone;
        MatTable table = stateOf(*container).current;
        table.name = attr(statement, L"name");
        if (const std::wstring& point = attr(statement, L"insertPoint"); !point.empty()) {
            table.insertPoint = statement::evalPoint(*expression, point);
            table.hasInsertPoint = true;
        }
        const std::pair<const wchar_t*, bool MatTable::*> flags[] = {
            {L"totalLength", &MatTable::totalLength},
            {L"totalQuantity", &MatTable::totalQuantity},
            {L"totalWeight", &MatTable::totalWeight},
            {L"totalPainting", &MatTable::totalPainting}};
        for (const auto& [name, flag] : flags)
            if (const std::wstring& value = attr(statement, name); !value.empty())
                table.*flag = statement::evalBool(*expression, value);
        for (const ColumnInfo& column : kColumns) {
            std::wstring& title = table.*column.title;
            title = column.defaultTitle;
            if (statement.HasProperty(column.titleAttribute))
                title = attr(statement, column.titleAttribute);
            trim(title);
        }
        stateOf(*container).current = std::move(table);
        return prDone;
    });
}

ParserResult entityOutput::ParserMatMember(XmlNode& statement) {
    return interpreter::guarded([&] {
        const std::wstring& name = attr(statement, L"name");
        if (name.empty()) return prNotHandled;
        MatMember member;
        member.name = statement::evalString(*expression, name);
        stateOf(*container).openMembers.push_back(std::move(member));
        return prDone;
    });
}

ParserResult entityOutput::ParserMatPart(XmlNode& statement) {
    return interpreter::guarded([&] {
        MatTableState& state = stateOf(*container);
        if (state.openMembers.empty()) return prNotHandled;
        xExpression& expr = *expression;
        auto number = [&](const wchar_t* attribute) {
            return shownNumber(statement::evalDouble(expr, attr(statement, attribute)));
        };
        MatPart part;
        part.name = statement::evalString(expr, attr(statement, L"name"));
        part.spec = statement::evalString(expr, attr(statement, L"spec"));
        part.material = statement::evalString(expr, attr(statement, L"material"));
        part.length = number(L"length");
        part.quantity = number(L"quantity");
        part.perWeight = number(L"perWeight");
        part.weight = number(L"weight");
        part.perPainting = number(L"perPainting");
        part.painting = number(L"painting");
        part.note = attr(statement, L"note");
        if (part.name.empty() || part.spec.empty()) return prNotHandled;
        state.bytes += bytesOf(part);
        state.openMembers.back().parts.push_back(std::move(part));
        return prDone;
    });
}

ParserResult entityOutput::ParserEndMatMember(XmlNode&) {
    return interpreter::guarded([&] {
        MatTableState& state = stateOf(*container);
        if (state.openMembers.empty()) return prNotHandled;
        MatMember member = std::move(state.openMembers.back());
        state.openMembers.pop_back();
        if (!state.openMembers.empty())
            state.openMembers.back().subMembers.push_back(std::move(member));
        else
            state.current.members.push_back(std::move(member));
        return prDone;
    });
}

ParserResult entityOutput::ParserEndMatTable(XmlNode&) {
    return interpreter::guarded([&] {
        if (!ownsContainer) return prDone;
        MatTableState& state = stateOf(*container);
        if (state.current.members.empty() || state.current.name.empty()) return prNotHandled;
        double scale = 1;
        if (state.current.hasInsertPoint) scale = statement::evalDouble(*expression, L"drawingScale");
        // The finished list keeps the table; it is drawn from there (no copy).
        state.finished.push_back(std::move(state.current));
        state.current = MatTable();
        const MatTable& table = state.finished.back();
        if (!table.hasInsertPoint) return prDone;
        return TableDrawer(*container, table, scale).draw() ? prDone : prNotHandled;
    });
}
