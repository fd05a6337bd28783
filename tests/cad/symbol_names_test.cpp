// Record names looked up through the tables' index: without case, through
// renames, erase and un-erase, in every table.
#include <functional>
#include <string>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;

namespace {

enum class Kind { Layer, Block, Linetype, TextStyle, DimStyle };

// Gives each test case the same add, rename, erase and lookup calls whichever of the five tables
// it is bound to. Each call opens and closes the table or record itself, so no object stays open
// between calls.
class Names {
 public:
  Names(Database& d, Kind kind) : d_(d), kind_(kind) {}

  // Makes a new record of the bound table's kind, not yet in any database. add hands it to the
  // table; otherwise the caller must destroy it.
  SymbolTableRecord* make(const std::string& name) const {
    SymbolTableRecord* r = nullptr;
    switch (kind_) {
      case Kind::Layer: r = new LayerTableRecord; break;
      case Kind::Block: r = new BlockTableRecord; break;
      case Kind::Linetype: r = new LinetypeTableRecord; break;
      case Kind::TextStyle: r = new TextStyleTableRecord; break;
      case Kind::DimStyle: r = new DimStyleTableRecord; break;
    }
    EXPECT_EQ(r->setName(name), Status::Ok);
    return r;
  }

  ObjectId tableId() const {
    switch (kind_) {
      case Kind::Layer: return d_.layerTableId();
      case Kind::Block: return d_.blockTableId();
      case Kind::Linetype: return d_.linetypeTableId();
      case Kind::TextStyle: return d_.textStyleTableId();
      case Kind::DimStyle: return d_.dimStyleTableId();
    }
    return {};
  }

  // Opens the table for write, adds the record and closes both. The returned id is what the other
  // helpers and the checks use.
  ObjectId add(const std::string& name) {
    SymbolTable* table = nullptr;
    EXPECT_EQ(d_.openAs(tableId(), OpenMode::Write, table), Status::Ok);
    SymbolTableRecord* r = make(name);
    ObjectId id;
    EXPECT_EQ(table->add(r, &id), Status::Ok);
    r->close();
    table->close();
    return id;
  }

  Status rename(const ObjectId& id, const std::string& name) {
    SymbolTableRecord* r = nullptr;
    // The trailing true allows an erased record to be opened, which RenameWhileErased relies on.
    EXPECT_EQ(d_.openAs(id, OpenMode::Write, r, true), Status::Ok);
    const Status s = r->setName(name);
    r->close();
    return s;
  }

  void erase(const ObjectId& id, bool erasing) {
    Object* o = nullptr;
    // Passes true so that an erased record can be reached and un-erased with erasing false.
    ASSERT_EQ(d_.open(id, OpenMode::Write, o, true), Status::Ok);
    EXPECT_EQ(o->erase(erasing), Status::Ok);
    o->close();
  }

  // The live record of that name; the database's lookup and the table's agree.
  ObjectId find(const std::string& name) {
    ObjectId byDatabase;
    switch (kind_) {
      case Kind::Layer: byDatabase = d_.layerId(name); break;
      case Kind::Block: byDatabase = d_.blockId(name); break;
      case Kind::Linetype: byDatabase = d_.linetypeId(name); break;
      case Kind::TextStyle: byDatabase = d_.textStyleId(name); break;
      case Kind::DimStyle: byDatabase = d_.dimStyleId(name); break;
    }
    SymbolTable* table = nullptr;
    EXPECT_EQ(d_.openAs(tableId(), OpenMode::Read, table), Status::Ok);
    ObjectId byTable;
    const Status s = table->getAt(name, byTable);
    EXPECT_EQ(table->has(name), s == Status::Ok);
    table->close();
    EXPECT_EQ(byDatabase, byTable) << name;
    return byTable;
  }

  // The record of that name, erased ones too.
  ObjectId findErased(const std::string& name) {
    SymbolTable* table = nullptr;
    EXPECT_EQ(d_.openAs(tableId(), OpenMode::Read, table), Status::Ok);
    ObjectId id;
    // The third argument lets getAt return an erased record too. On failure id stays null.
    table->getAt(name, id, true);
    table->close();
    return id;
  }

  Database& d_;
  Kind kind_;
};

struct NameCase {
  const char* name;
  std::function<void(Names&)> run;
};

// Each case runs against all five tables. A lookup with a different case of the same letters must
// find the record, so renames and erases must keep the name index in step.
const NameCase kNameCases[] = {
    {"LookupIgnoresCase",
     [](Names& n) {
       const ObjectId beam = n.add("Beam");
       EXPECT_EQ(n.find("BEAM"), beam);
       EXPECT_EQ(n.find("beam"), beam);
       EXPECT_TRUE(n.find("Beams").isNull());
     }},
    {"DoubleByteCharactersKeepTheirSecondByte",
     // GBK 0x8141 and 0x8161: second bytes 'A' and 'a', two characters.
     [](Names& n) {
       const ObjectId upper = n.add("\x81\x41-Steel");
       const ObjectId lower = n.add("\x81\x61-Steel");
       EXPECT_NE(upper, lower);
       EXPECT_EQ(n.find("\x81\x41-STEEL"), upper);
       EXPECT_EQ(n.find("\x81\x61-steel"), lower);
     }},
    {"RenameMovesTheName",
     [](Names& n) {
       const ObjectId a = n.add("A");
       EXPECT_EQ(n.rename(a, "B"), Status::Ok);
       EXPECT_TRUE(n.find("a").isNull());
       EXPECT_EQ(n.find("b"), a);
       EXPECT_EQ(n.rename(a, "a"), Status::Ok);
       EXPECT_EQ(n.find("A"), a);
       EXPECT_TRUE(n.find("B").isNull());
       EXPECT_EQ(n.add("B").isNull(), false);
     }},
    {"RenameToAnotherCaseKeepsTheRecord",
     [](Names& n) {
       const ObjectId beam = n.add("Beam");
       EXPECT_EQ(n.rename(beam, "BEAM"), Status::Ok);
       EXPECT_EQ(n.find("beam"), beam);
       EXPECT_EQ(n.d_.recordName(beam), "BEAM");
     }},
    {"RenameOntoAnotherRecordIsRefused",
     [](Names& n) {
       const ObjectId a = n.add("A");
       const ObjectId b = n.add("B");
       EXPECT_EQ(n.rename(b, "a"), Status::DuplicateRecordName);
       EXPECT_EQ(n.find("A"), a);
       EXPECT_EQ(n.find("b"), b);
     }},
    {"EraseHidesTheNameAndFreesIt",
     [](Names& n) {
       const ObjectId old = n.add("A");
       n.erase(old, true);
       EXPECT_TRUE(n.find("a").isNull());
       EXPECT_EQ(n.findErased("a"), old);
       const ObjectId fresh = n.add("a");
       EXPECT_EQ(n.find("A"), fresh);
       // Un-erased beside its successor, the older record comes first, as
       // in the table's order.
       n.erase(old, false);
       // With two live records both named A, lookup returns the older one.
       EXPECT_EQ(n.find("A"), old);
       n.erase(old, true);
       EXPECT_EQ(n.find("A"), fresh);
     }},
    {"RenameWhileErased",
     [](Names& n) {
       const ObjectId a = n.add("A");
       n.erase(a, true);
       // The rename must move the erased record's entry, so A no longer finds it even among erased
       // records.
       EXPECT_EQ(n.rename(a, "C"), Status::Ok);
       EXPECT_TRUE(n.findErased("A").isNull());
       n.erase(a, false);
       EXPECT_EQ(n.find("c"), a);
       EXPECT_TRUE(n.find("a").isNull());
     }},
    {"TheNameOfAnErasedRecordCanBeTaken",
     [](Names& n) {
       const ObjectId a = n.add("A");
       const ObjectId b = n.add("B");
       n.erase(a, true);
       // Only live records block a name, so b may take the erased record's name.
       EXPECT_EQ(n.rename(b, "a"), Status::Ok);
       EXPECT_EQ(n.find("A"), b);
       EXPECT_EQ(n.findErased("A"), a);
     }},
    {"HandedOverRecordTakesItsPlace",
     [](Names& n) {
       const ObjectId a = n.add("A");
       SymbolTableRecord* resident = nullptr;
       ASSERT_EQ(n.d_.openAs(a, OpenMode::Write, resident), Status::Ok);
       SymbolTableRecord* fresh = n.make("Z");
       // fresh takes over the id a and the place in the table. The index must then map z, not A,
       // to that id; resident is no longer in the table and is destroyed here.
       ASSERT_EQ(n.d_.handOver(resident, fresh), Status::Ok);
       fresh->close();
       Object::destroy(resident);
       EXPECT_TRUE(n.find("A").isNull());
       EXPECT_EQ(n.find("z"), a);
     }},
};

struct NameParam {
  Kind kind;
  const char* kindName;
  std::size_t index;
};

// Each instance pairs one table kind with one case by index into kNameCases.
class RecordNamesTest : public CadTest, public ::testing::WithParamInterface<NameParam> {};

TEST_P(RecordNamesTest, LookupFollowsTheRecords) {
  Names names(*db(), GetParam().kind);
  kNameCases[GetParam().index].run(names);
  // Besides the case's own checks, none of the calls may have reported an error through the
  // fixture.
  EXPECT_TRUE(errors().empty());
}

// Five kinds times nine cases gives 45 instances, named as in Layer_LookupIgnoresCase.
std::vector<NameParam> nameParams() {
  const std::pair<Kind, const char*> kinds[] = {{Kind::Layer, "Layer"},
                                                {Kind::Block, "Block"},
                                                {Kind::Linetype, "Linetype"},
                                                {Kind::TextStyle, "TextStyle"},
                                                {Kind::DimStyle, "DimStyle"}};
  std::vector<NameParam> r;
  for (const auto& [kind, name] : kinds)
    for (std::size_t i = 0; i < std::size(kNameCases); ++i) r.push_back({kind, name, i});
  return r;
}

INSTANTIATE_TEST_SUITE_P(Tables, RecordNamesTest, ::testing::ValuesIn(nameParams()),
                         [](const ::testing::TestParamInfo<NameParam>& info) {
                           return std::string(info.param.kindName) + "_" + kNameCases[info.param.index].name;
                         });

}  // namespace
