#pragma once
// The settings store behind the exports: the process-wide node, the path of
// Vantrel.xml, the loader and the write-back that the settings dialog's OK
// runs with the values of its grid.
#include <string>
#include <vector>

#include <morvask/XmlNode.h>

namespace vantrel {

// One category as the settings dialog shows it: one grid row.
struct CategoryRow {
  std::wstring name;  // shown read-only; the write-back never writes it
  std::wstring layer;
  int color = 0;  // colour index: 1 to 254, 255 for by layer
  std::wstring lineStyle;
  double lineWidthBase = 0;
  std::wstring lineWidthType;
  double textHeight = 0;
  double textWidthFactor = 0;
};

// The process-wide settings node: empty until the first successful read.
XmlNode& SettingsNode();

// Full path of Vantrel.xml in the folder of the library file that holds this
// code.
std::wstring SettingsFilePath();

// Reads the file at `path` into `node` when the node has no category yet;
// otherwise leaves it alone. A missing or unreadable file leaves the node
// empty, without a message to the user (a notice names a file that does not
// read). So does a file of more categories than its size allows: the tree
// and the dialog's rows of its categories (ReadCategoryRows) together are
// held within XmlNode::MemoryAllowed of the file's size, like the XML
// reader's tree alone, and a file over that is refused with the reader's
// notice.
void LoadIfEmpty(XmlNode& node, const std::wstring& path);

// The grid rows of the node's categories in document order. Texts are taken
// as written; numbers through lexical_cast, 0 where the text is no number
// (a colour given as "r,g,b" included). For a node the store read
// (LoadIfEmpty, WriteBack) the rows fit beside it in the memory its file's
// size allows.
std::vector<CategoryRow> ReadCategoryRows(const XmlNode& node);

// The layer name without the characters a layer name may not carry here:
// , # @ $ blank % ^ & * ( ) ? / . ' " + - { } [ ] ;
std::wstring StripLayerName(const std::wstring& layer);

// Writes the dialog's changes into `node` and saves it to `path`: the values
// of the rows that differ from what `node` holds (so from what the dialog
// showed): `drawingScale` only when 0 < scale < 100000; the i-th row was
// made from the node's i-th category, which takes its layer (stripped),
// colour index, line style, widths and text sizes wherever another program
// has since put it in the file: it is found there by its name (the k-th of
// that name when names repeat). Every other attribute, `name` included, stays as it is;
// categories without a row stay untouched and no category is added. Other
// runs of the host may have written the file since it was read: under the
// file's lock (`Vantrel.xml.lock` beside it) the changes go into the file
// as it is now, which `node` then holds; a file that no longer reads (or
// holds more categories than its size allows, as LoadIfEmpty refuses) is
// kept aside and `node` with the changes takes its place. The file is saved
// only when the node holds a document that was read from it, so a file that
// could not be read or parsed at the start is never replaced, nor is it
// written without the lock. True when the file was saved. The rows are let
// go once their changes are known, and the node's tree is never held beside
// the file's, so the write-back takes no more memory than a load.
bool WriteBack(XmlNode& node, const std::wstring& path, double scale, std::vector<CategoryRow> rows);

// WriteBack on the process-wide node and Vantrel.xml beside the library.
bool WriteBackSettings(double scale, std::vector<CategoryRow> rows);

}  // namespace vantrel
