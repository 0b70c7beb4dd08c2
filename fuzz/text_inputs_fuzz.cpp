// The text inputs from outside, one decoder per input chosen by its first
// byte (modulo 8); the rest of the input is that decoder's text. Where a
// decoder takes several texts they are separated by 0x01 bytes.
//   0 ini file: load, read, write, save and load again
//   1 game page: the client's start parameters and the login arguments
//   2 URL helpers: host, path, port, %-decoding, the game-host test
//   3 JSON number rules on parsed text and on raw doubles
//   4 TextBetween with markers and offsets from the input
//   5 code pages: UTF-8 tests, GB18030 both ways
//   6 byte-stream reads driven by the input
//   7 travel question bank: bank file, question, option, priorities
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/daily/travel/question_bank.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "program_support.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/game_connection.h"
#include "session/http.h"
#include "session/login/login_page.h"
#include "session/login/page_parser.h"
#include "session/text_helpers.h"

namespace {

using namespace yz;

std::vector<std::string_view> Fields(std::string_view text, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t at = text.find('\x01');
    if (at == std::string_view::npos) break;
    fields.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  fields.push_back(text);
  fields.resize(count);
  return fields;
}

int32_t Int32At(std::string_view bytes, std::size_t index) {
  int32_t value = 0;
  if (bytes.size() >= 4 * index + 4) std::memcpy(&value, bytes.data() + 4 * index, 4);
  return value;
}

bool NoLineBreak(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

void IniFileText(std::string_view text) {
  const auto fields = Fields(text, 4);
  const std::string path = RunPath("Setting/fuzz.ini");
  WriteFileAtomically(path, fields[0]);
  int badLines = 0;
  SetIniLineWarning([&badLines](const std::string&, int) { ++badLines; });
  IniFile ini = IniFile::Load(path);
  SetIniLineWarning(nullptr);
  const std::string before = ini.Read(fields[1], fields[2], "fallback");
  // Lines that decode in neither encoding are kept as their bytes, but no
  // look-up ever reads them.
  fuzz::Check(IsValidUtf8(before), "an ini value reads as UTF-8");
  fuzz::Check(ini.HasKey(fields[1], fields[2]) || before == "fallback", "a missing key gives the default");
  // A section, key or value with a line break or brackets is no ini line,
  // and a value in matching quotes reads without them.
  const bool writable = NoLineBreak(fields[1]) && NoLineBreak(fields[2]) && NoLineBreak(fields[3]) &&
                        fields[1].find_first_of("[]") == std::string_view::npos &&
                        fields[2].find('=') == std::string_view::npos && !fields[2].empty() &&
                        fields[2].front() != '[' && fields[2].front() != ';' && fields[2].front() != ' ' &&
                        fields[2].back() != ' ' && fields[3].find_first_not_of(" \t") == 0 &&
                        fields[3].find_last_not_of(" \t") == fields[3].size() - 1 &&
                        !(fields[3].size() >= 2 && fields[3].front() == fields[3].back() &&
                          (fields[3].front() == '"' || fields[3].front() == '\''));
  // Text inside the program is UTF-8, and section names are the program's
  // own one-line names; nothing else is ever written.
  if (!IsValidUtf8(fields[1]) || !IsValidUtf8(fields[2]) || !IsValidUtf8(fields[3]) || !NoLineBreak(fields[1])) return;
  ini.Write(fields[1], fields[2], fields[3]);
  fuzz::Check(ini.Save(), "an ini file saves");
  // A file with lines kept as their bytes may be read another way once its
  // good lines are UTF-8; a file without them reads back exactly.
  if (badLines > 0) return;
  const IniFile again = IniFile::Load(path);
  fuzz::Check(again.Text() == ini.Text(), "an ini file reads back as it was saved");
  if (writable) fuzz::Check(again.Read(fields[1], fields[2], "") == fields[3], "a written key reads back");
}

void GamePage(std::string_view text) {
  SessionContext session;
  ParseLoginParameters(session, text);
  const LoginParameters& params = session.connection.loginParams;
  for (const std::string* value : {&params.stage, &params.clientUrl}) {
    fuzz::Check(IsValidUtf8(*value), "decoded page values are UTF-8");
  }
  // Nothing on the page changes the number or the kinds of the values sent.
  std::string arguments = LoginArgumentText(params);
  const std::optional<std::string> packet = BuildRequestPacket("Mod_Player_Base", "login", arguments);
  const bool huge = params.playerName.size() > 60000 || params.hashCode.size() > 60000;
  fuzz::Check(packet.has_value() || huge, "the login request is always sent");
  for (char& c : arguments) {
    if (c == '\'') c = '"';
  }
  fuzz::Check(Json::Parse(arguments).Size() == 10, "the login sends ten values");
  IsValidGameHost(session.connection.serverIp);
  // A set taken while its document arrives is the one taken once it has,
  // and a whole set found is whole where the parse takes it.
  const std::optional<std::string_view> arriving = FindWholeLoginParameters(text, false);
  const std::optional<std::string_view> set = FindWholeLoginParameters(text, true);
  fuzz::Check(!arriving || (set && set->data() == arriving->data() && set->size() == arriving->size()),
              "an arriving document's set stays its set");
  if (set) {
    SessionContext found;
    ParseLoginParameters(found, *set);
    fuzz::Check(IsValidGameHost(found.connection.serverIp) && found.connection.serverPort >= 1 &&
                    found.connection.serverPort <= 65535 && !found.connection.loginParams.playerName.empty(),
                "a whole set names a server, a port and a player");
  }
}

void UrlHelpers(std::string_view text) {
  const std::string url(text);
  const int port = GetUrlPort(url);
  fuzz::Check(port >= 0 && port <= 65535, "a port is in range");
  const std::string host = GetUrlHost(url, false);
  // Hosts compare in lower case.
  fuzz::Check(AsciiToLower(url).find(host) != std::string::npos, "the host is part of the address");
  fuzz::Check(host.find('/') == std::string::npos, "a host ends at the first slash");
  GetUrlPath(url);
  fuzz::Check(IsValidUtf8(UrlDecodeUtf8(text)), "%-decoded text is UTF-8");
  fuzz::Check(IsValidUtf8(TrimPageSpaces(UrlDecodeUtf8(text))), "trimmed text is UTF-8");
  if (IsValidGameHost(host)) fuzz::Check(host.find_first_of(" /\\@:") == std::string::npos, "a valid host is plain");

  // Only a web address whose host holds the marker is a game page: the marker
  // stands between "//" and the end of the host, never in the path, query or
  // fragment.
  if (IsGameHostAddress(url, ".game.")) {
    const std::string lower = AsciiToLower(url);
    fuzz::Check(lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0, "a game page is a web address");
    const std::size_t start = lower.find("//") + 2;
    const std::size_t end = lower.find_first_of("/?#\\", start);
    fuzz::Check(lower.substr(start, end - start).find(".game.") != std::string::npos,
                "the marker stands in the address's host part");
  }
}

void NumberRules(std::string_view text) {
  const Json value = Json::Parse(text);
  const int64_t wide = value.AsInt64();
  fuzz::Check(value.AsInt32() == Low32(wide), "a 32-bit field is the low 32 bits");
  fuzz::Check(value.AsShort() == static_cast<int16_t>(static_cast<uint16_t>(wide)), "a short is the low 16 bits");
  fuzz::Check(value.AsByte() == static_cast<uint8_t>(wide), "a byte is the low 8 bits");
  value.AsDouble();
  value.AsBool();
  value.AsString();
  if (text.size() >= 8) {
    double raw;
    std::memcpy(&raw, text.data(), 8);
    const int64_t cut = TruncateToInt64(raw);
    if (std::isfinite(raw) && std::fabs(raw) < 9.2e18) {
      fuzz::Check(cut == static_cast<int64_t>(std::trunc(raw)), "reals are cut toward zero");
    }
    const Json real = Json::FromDouble(raw);
    fuzz::Check(real.AsInt32() == Low32(cut), "a real's 32-bit field is the low 32 bits of its cut");
  }
}

void TextBetweenMarkers(std::string_view text) {
  const auto fields = Fields(text, 4);
  const std::string_view numbers = fields[3];
  const uint8_t flags = numbers.empty() ? 0 : static_cast<uint8_t>(numbers[0]);
  const std::string_view ints = numbers.empty() ? numbers : numbers.substr(1);
  std::optional<std::string_view> start, end;
  std::optional<int32_t> skip, extra;
  if (flags & 1) start = fields[1];
  if (flags & 2) skip = Int32At(ints, 1);
  if (flags & 4) end = fields[2];
  if (flags & 8) extra = Int32At(ints, 2);
  std::optional<bool> folded;
  if (flags & 16) folded = (flags & 32) != 0;
  const std::string piece = TextBetween(fields[0], Int32At(ints, 0), start, skip, end, extra, folded);
  fuzz::Check(piece.empty() || fields[0].find(piece) != std::string_view::npos, "the piece is part of the text");
}

void CodePages(std::string_view bytes) {
  const std::string text = ToUtf8(bytes);
  fuzz::Check(IsValidUtf8(text), "text from any bytes is UTF-8");
  fuzz::Check(IsValidUtf8(Gb18030ToUtf8(bytes)), "decoded GB18030 is UTF-8");
  if (IsValidUtf8(bytes)) {
    const std::string gbk = Utf8ToGb18030(bytes);
    if (!gbk.empty()) fuzz::Check(Gb18030ToUtf8(gbk) == bytes, "UTF-8 text survives GB18030");
  }
  std::size_t at = 0;
  bool valid = true;
  while (at < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes.substr(at));
    if (length == 0) {
      valid = false;
      break;
    }
    fuzz::Check(at + length <= bytes.size(), "a sequence ends inside the bytes");
    at += length;
  }
  fuzz::Check(valid == IsValidUtf8(bytes), "sequence lengths and the UTF-8 test agree");
}

// The first byte is the program: each two bits pick a read (the remaining
// input being the stream).
void ByteStreamReads(std::string_view bytes) {
  if (bytes.empty()) return;
  const uint8_t program = static_cast<uint8_t>(bytes[0]);
  ByteStream stream(bytes.substr(1));
  for (int step = 0; step < 16 && stream.BytesAvailable() > 0; ++step) {
    const int op = ((program >> ((step % 4) * 2)) & 3) + 4 * (step / 4 % 4);
    const int32_t before = stream.GetPosition();
    switch (op) {
      case 0:
        fuzz::Check(IsValidUtf8(stream.ReadUTF()), "a wire text reads as UTF-8");
        break;
      case 1:
        stream.ReadInt64();
        break;
      case 2:
        fuzz::Check(IsValidUtf8(stream.ReadMultiByte(stream.ReadByte())), "GBK text reads as UTF-8");
        break;
      case 3:
        stream.ReadDate();
        break;
      case 4:
        fuzz::Check(stream.ReadBytes(stream.ReadByte()).size() <= 255, "a read gives no more than asked");
        break;
      case 5:
        stream.ReadDouble();
        break;
      case 6:
        stream.ReadFloat();
        break;
      case 7:
        fuzz::Check(IsValidUtf8(stream.ReadUTFBytes(stream.ReadShort())), "counted text reads as UTF-8");
        break;
      case 8:
        stream.ReadOrdered(stream.ReadByte() % 9);
        break;
      case 9:
        stream.ReadUnsignedInt();
        break;
      case 10:
        stream.SetPosition(stream.ReadInt());
        break;
      case 11:
        stream.ReadObject();
        break;
      case 12:
        stream.SetObjectEncoding(stream.ReadByte());
        break;
      case 13:
        stream.SetLittleEndian(stream.ReadByte() & 1);
        break;
      case 14:
        stream.ReadMultiByte(stream.ReadByte(), "UTF-8", true);
        break;
      default:
        stream.ReadShort();
        break;
    }
    fuzz::Check(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetLength(), "the position stays inside");
    if (op != 10) fuzz::Check(stream.GetPosition() >= before, "reads move forward only");
  }
}

// The bank's bytes are the file as it stands; the event's texts come from
// the packet decoder, always UTF-8. The four priority bytes are signed.
void TravelBankLookup(std::string_view text) {
  const auto fields = Fields(text, 4);
  const Json bank = ParseTravelBank(fields[0]);
  fuzz::Check(bank.IsArray(), "a bank is an array, empty when it does not parse");
  if (!IsValidUtf8(fields[1]) || !IsValidUtf8(fields[2])) return;
  const std::string question = NormaliseTravelText(fields[1]);
  const std::string option = NormaliseTravelText(fields[2]);
  fuzz::Check(NoLineBreak(question) && NoLineBreak(option), "normalised texts hold no line break");
  const std::string questionKey = TravelLookupKey(question);
  const std::string optionKey = TravelLookupKey(option);
  fuzz::Check(IsValidUtf8(questionKey) && IsValidUtf8(optionKey), "keys stay valid UTF-8");
  fuzz::Check(question.starts_with(questionKey) && option.starts_with(optionKey), "a key starts its text");
  fuzz::Check(questionKey.empty() || TravelTextContains(question, questionKey), "a text contains its key");
  std::array<int32_t, 4> priorities{};
  for (std::size_t i = 0; i < priorities.size() && i < fields[3].size(); ++i) {
    priorities[i] = static_cast<int8_t>(fields[3][i]);
  }
  const TravelLookup lookup = LookUpTravelAnswer(bank, questionKey, optionKey, priorities);
  if (lookup.option) {
    fuzz::Check(lookup.entryFound && (*lookup.option == 1 || *lookup.option == 2), "a choice is one of two");
  }
  fuzz::Check(lookup.skipped.size() <= bank.Size(), "an entry passed over is named once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUpProgramOnce(false);
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 8) {
    case 0:
      IniFileText(text);
      break;
    case 1:
      GamePage(text);
      break;
    case 2:
      UrlHelpers(text);
      break;
    case 3:
      NumberRules(text);
      break;
    case 4:
      TextBetweenMarkers(text);
      break;
    case 5:
      CodePages(text);
      break;
    case 6:
      ByteStreamReads(text);
      break;
    default:
      TravelBankLookup(text);
      break;
  }
  return 0;
}
