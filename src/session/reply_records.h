#pragma once
// Reading the entries of a list reply into records by a table of
// (position, field). A list is taken whole or not at all: when a value read
// as a number is a text or a list, or a value read as a text is not a text,
// the reply does not have the layout the table was written for, and none of
// it is stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/json.h"
#include "session/status_codes.h"

namespace yz {

// A value that may be read as a text: a text, or nothing at all (null, or a
// position past the end of a short entry), which reads as "".
inline bool ReadsAsText(const Json& value) { return value.IsEmpty() || value.IsString(); }

// The text of a value that ReadsAsText.
inline std::string ReplyText(const Json& value) { return value.IsString() ? value.AsString() : std::string(); }

// A name the server may send as a text or as a number: a number's name is
// its decimal digits. Anything else reads as no name.
inline bool ReadsAsName(const Json& value) { return ReadsAsText(value) || value.IsNumber(); }
inline std::string NameText(const Json& value) {
  if (value.IsInt()) return std::to_string(value.AsInt64());
  return value.IsString() || value.IsDouble() ? value.AsString() : std::string();
}

template <typename Record>
struct NumberColumn {
  std::size_t position;
  int32_t Record::*field;
};

template <typename Record>
struct TextColumn {
  std::size_t position;
  std::string Record::*field;
};

template <typename Record>
struct EntryLayout {
  std::span<const NumberColumn<Record>> numbers;
  std::span<const TextColumn<Record>> texts;
};

template <typename Record>
bool EntryFits(const Json& entry, const EntryLayout<Record>& layout) {
  for (const NumberColumn<Record>& column : layout.numbers) {
    if (!ReadsAsNumber(entry.At(column.position))) return false;
  }
  for (const TextColumn<Record>& column : layout.texts) {
    if (!ReadsAsText(entry.At(column.position))) return false;
  }
  return true;
}

// Numbers keep their low 32 bits; absent values read as 0 and "".
template <typename Record>
void FillRecord(Record& record, const Json& entry, const EntryLayout<Record>& layout) {
  for (const NumberColumn<Record>& column : layout.numbers) record.*column.field = entry.At(column.position).AsInt32();
  for (const TextColumn<Record>& column : layout.texts) record.*column.field = ReplyText(entry.At(column.position));
}

// One record per entry of list, in order; an entry of fewer than minValues
// values is not read and leaves its record blank. nullopt when list is not
// a list or an entry that is read does not fit the layout.
template <typename Record>
std::optional<std::vector<Record>> ReadRecords(const Json& list, const EntryLayout<Record>& layout,
                                               std::size_t minValues = 0) {
  if (!list.IsEmpty() && !list.IsArray()) return std::nullopt;
  std::vector<Record> records(list.Size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Json entry = list.At(i);
    if (entry.Size() < minValues) continue;
    if (!EntryFits(entry, layout)) return std::nullopt;
    FillRecord(records[i], entry, layout);
  }
  return records;
}

}  // namespace yz
