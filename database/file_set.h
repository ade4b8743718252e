// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The data files of the database: their names as the loaders open them, their container and
// their framing. The data compiler writes exactly this set.

#include <array>
#include <cstddef>
#include <string_view>

namespace lexmira {

enum class Container { kPlain, kMaskedGzip };
enum class Framing { kRecords, kSizedPayload, kSlotTable };

struct DataFileInfo {
  std::string_view name;    // relative to the program directory, as opened
  Container container;
  Framing framing;
  std::size_t unit;         // record size in bytes, 1 for text; slot count for slot tables
};

inline constexpr std::size_t kCollocationSlots = 1'048'576;
inline constexpr std::size_t kContextDataSlots = 524'288;

// The extended relation pair index is sized from its store (see the relation store); 0 here.
inline constexpr std::array<DataFileInfo, 36> kDataFiles = {{
    {"DATA\\ATTRS.DAT", Container::kPlain, Framing::kRecords, 144},
    {"DATA/ATTRVALS.DAT", Container::kPlain, Framing::kRecords, 4},
    {"DATA/RELDEF.DAT", Container::kPlain, Framing::kRecords, 1},
    {"DATA/SP.DAT", Container::kPlain, Framing::kRecords, 4},
    {"DATA/COLTEMPS.DAT", Container::kPlain, Framing::kRecords, 1559},
    {"DATA/POSDEFS.DAT", Container::kPlain, Framing::kRecords, 12},
    {"DATA\\RELS.DAT", Container::kMaskedGzip, Framing::kSizedPayload, 17},
    {"DATA\\EXTRELS.DAT", Container::kMaskedGzip, Framing::kSizedPayload, 17},
    {"DATA\\EXTRBYAB.DAT", Container::kMaskedGzip, Framing::kSlotTable, 0},
    {"Data\\CDHash.dat", Container::kMaskedGzip, Framing::kSlotTable, kContextDataSlots},
    {"Data\\CDHead.dat", Container::kMaskedGzip, Framing::kSizedPayload, 12},
    {"Data\\CDData.dat", Container::kMaskedGzip, Framing::kSizedPayload, 8},
    {"Data\\RCDHash.dat", Container::kMaskedGzip, Framing::kSlotTable, kContextDataSlots},
    {"Data\\RCDHead.dat", Container::kMaskedGzip, Framing::kSizedPayload, 12},
    {"Data\\RCDData.dat", Container::kMaskedGzip, Framing::kSizedPayload, 8},
    {"\\DATA\\PHRS.DAT", Container::kPlain, Framing::kRecords, 134},
    {"DATA\\PHRCNDS.DAT", Container::kPlain, Framing::kRecords, 17},
    {"DATA\\PHRSNCS.DAT", Container::kPlain, Framing::kRecords, 17},
    {"DATA\\PHRBSASN.DAT", Container::kPlain, Framing::kRecords, 17},
    {"DATA\\PHRBSSPCN.DAT", Container::kPlain, Framing::kRecords, 17},
    {"DATA\\PHRINHS.DAT", Container::kPlain, Framing::kRecords, 13},
    {"DATA\\PHRBSCND.DAT", Container::kPlain, Framing::kRecords, 13},
    {"DATA\\PHRATTS.DAT", Container::kPlain, Framing::kRecords, 9},
    {"DATA\\PHRINHSP.DAT", Container::kPlain, Framing::kRecords, 9},
    {"DATA\\PHRRELS.DAT", Container::kPlain, Framing::kRecords, 15},
    {"DATA\\PHRBS.DAT", Container::kPlain, Framing::kRecords, 114},
    {"Data/INFLGR.DAT", Container::kMaskedGzip, Framing::kSizedPayload, 85},
    {"Data/INFLGRE.DAT", Container::kMaskedGzip, Framing::kSizedPayload, 89},
    {"DATA\\INFLDETS.DAT", Container::kPlain, Framing::kRecords, 24},
    {"DATA\\WORDS.STR", Container::kMaskedGzip, Framing::kSizedPayload, 1},
    {"DATA\\WORDS.DAT", Container::kMaskedGzip, Framing::kSizedPayload, 13},
    {"data/cols.HDR", Container::kMaskedGzip, Framing::kSizedPayload, 38},
    {"data/cols.DAT", Container::kMaskedGzip, Framing::kSizedPayload, 1},
    {"data/colsBYID.HSH", Container::kMaskedGzip, Framing::kSlotTable, kCollocationSlots},
    {"data/colsGLID.HSH", Container::kMaskedGzip, Framing::kSlotTable, kCollocationSlots},
    {"data/colsWRDID.HSH", Container::kMaskedGzip, Framing::kSlotTable, kCollocationSlots},
}};

// The collocation files are "data/cols" + suffix; the context data files "Data\" + set + suffix.
inline constexpr std::string_view kCollocationBase = "data/cols";

}  // namespace lexmira
