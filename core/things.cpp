#include "core/things.h"

namespace core {

namespace {

constexpr std::size_t kThingSize = 10;

struct TypeCounter {
  std::uint16_t type;
  Counter counter;
};

// The thing type that feeds each counter.
constexpr TypeCounter kTypes[] = {
    {1, Counter::Coop1},  {2, Counter::Coop2},  {3, Counter::Coop3},  {4, Counter::Coop4},
    {11, Counter::Deathmatch},
    {66, Counter::GAR},   {5, Counter::FGR},    {68, Counter::GOL},   {45, Counter::NGO},
    {69, Counter::GGH},   {46, Counter::NGG},   {64, Counter::UW},    {65, Counter::UWG},
    {90, Counter::SCL},   {70, Counter::WER},   {15, Counter::DIS},   {92, Counter::OPH},
    {6, Counter::IL},     {9, Counter::MAU},    {7, Counter::DSP},
    {2005, Counter::GAU}, {2001, Counter::ECB}, {53, Counter::DCL},   {2004, Counter::HLS},
    {2003, Counter::PXR}, {2002, Counter::FMC}, {10, Counter::WCR},   {18, Counter::ECA},
    {54, Counter::COB},   {20, Counter::LRS},   {22, Counter::FLB},   {13, Counter::MSP},
    {12, Counter::CGE},   {19, Counter::ECQ},   {55, Counter::EOB},   {21, Counter::GRS},
    {23, Counter::IOB},   {16, Counter::PMS},   {8, Counter::BGH},
    {81, Counter::CRV},   {82, Counter::QFL},   {32, Counter::MYU},   {85, Counter::SIL},
    {31, Counter::ENS},   {33, Counter::TCH},   {35, Counter::MAP},   {75, Counter::SSP},
    {86, Counter::TOP},   {84, Counter::RIN},   {83, Counter::WOW},   {36, Counter::CAO},
    {30, Counter::EGG},   {34, Counter::BOM},   {2035, Counter::SPO}, {43, Counter::SSS},
    {80, Counter::YKE},   {73, Counter::GKE},   {79, Counter::BKE},
};
static_assert(std::size(kTypes) == kCounterCount);

constexpr std::uint32_t kTableSize = 2048;  // every type of the table is below this

struct TypeTable {
  std::array<std::int8_t, kTableSize> counterOf{};
  constexpr TypeTable() {
    counterOf.fill(-1);
    for (const auto& t : kTypes) counterOf[t.type] = static_cast<std::int8_t>(t.counter);
  }
};
constexpr TypeTable kTypeTable;

}  // namespace

GroupSet groupsOfFlags(std::uint8_t flags, Multiplayer multiplayer) {
  // Only 16 to 31 is multiplayer-only: with bit 16 the flags byte's hex text has two digits,
  // and a byte of 32 or more has a first digit other than 1.
  if (flags >= 16 && flags <= 31 && multiplayer == Multiplayer::Exclude) return 0;
  // The last hex digit decides; a thing with none of the three skill bits is in every group.
  const GroupSet bits = flags & 7;
  return bits == 0 ? GroupSet{7} : bits;
}

GroupSet groupsOfChoice(SkillChoice choice) {
  switch (choice) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 1 | 2;
    case 5: return 2 | 4;
    case 6: return 1 | 4;
    case 7: return 1 | 2 | 4;
    default: return 0;
  }
}

bool selects(SkillChoice choice, int group) {
  if (group < 1 || group > 3) return false;
  return (groupsOfChoice(choice) >> (group - 1) & 1) != 0;
}

std::string_view counterName(Counter counter) {
  static constexpr std::array<std::string_view, kCounterCount> kNames{
      "coop1", "coop2", "coop3", "coop4", "deathmatch",
      "GAR", "FGR", "GOL", "NGO", "GGH", "NGG", "UW", "UWG", "SCL", "WER", "DIS", "OPH", "IL",
      "MAU", "DSP",
      "GAU", "ECB", "DCL", "HLS", "PXR", "FMC", "WCR", "ECA", "COB", "LRS", "FLB", "MSP", "CGE",
      "ECQ", "EOB", "GRS", "IOB", "PMS", "BGH",
      "CRV", "QFL", "MYU", "SIL", "ENS", "TCH", "MAP", "SSP", "TOP", "RIN", "WOW", "CAO", "EGG",
      "BOM", "SPO", "SSS", "YKE", "GKE", "BKE"};
  return kNames[static_cast<std::size_t>(counter)];
}

int counterOfType(std::uint32_t type) {
  return type < kTableSize ? kTypeTable.counterOf[type] : -1;
}

void tallyThings(common::Files& files, int channel, const LumpEntry& lump, SkillChoice choice,
                 Multiplayer multiplayer, CountAt countAt, ThingTallies& tallies) {
  // The groups a flags byte reaches under this choice, worked out once for all 256 bytes.
  std::array<GroupSet, 256> groups{};
  const GroupSet chosen = groupsOfChoice(choice);
  for (int f = 0; f < 256; ++f) {
    groups[static_cast<std::size_t>(f)] =
        groupsOfFlags(static_cast<std::uint8_t>(f), multiplayer) & chosen;
  }
  // The report program counts a record once its flags byte (8) is read, the viewer once its
  // last byte (9) is, so only the report program counts a final record of 9 bytes.
  const std::size_t needed = countAt == CountAt::FlagsByte ? 9 : 10;

  RecordBlocks blocks(files, channel, lump, kThingSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    for (std::size_t at = 0; at + needed <= bytes.size(); at += kThingSize) {
      const std::uint32_t type = bytes[at + 6] | static_cast<std::uint32_t>(bytes[at + 7]) << 8;
      const int counter = counterOfType(type);
      if (counter < 0) continue;
      const GroupSet set = groups[bytes[at + 8]];
      for (std::size_t g = 0; g < 3; ++g) {
        if ((set >> g & 1) != 0) ++tallies[g].counts[static_cast<std::size_t>(counter)];
      }
    }
  }
}

std::int64_t healthPoints(const ThingTally& tally) {
  // The factor for MYU is 99, not 100.
  return static_cast<std::int64_t>(10 * tally[Counter::CRV] + 25 * tally[Counter::QFL] +
                                   99 * tally[Counter::MYU]);
}

std::int64_t armorPoints(const ThingTally& tally) {
  return static_cast<std::int64_t>(100 * tally[Counter::SIL] + 200 * tally[Counter::ENS]);
}

void clearThingTallies(ThingTallies& tallies) {
  for (auto& tally : tallies) tally = ThingTally{};
}

}  // namespace core
