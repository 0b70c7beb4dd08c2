#include "session/login/page_parser.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "session/connection/game_connection.h"
#include "session/globals.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

// The value after a key: up to the first double quote after the key's first
// occurrence, searched without regard to case.
std::string PageValue(std::string_view html, std::string_view key) {
  return TextBetween(html, 1, key, static_cast<int32_t>(key.size()), std::string_view("\""), 0);
}

int32_t LeadingNumber(std::string_view text) {
  int64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    any = true;
    value = value * 10 + (c - '0');
    if (value > 2147483647) value = 2147483647;  // a port never gets near; stay in range
  }
  return any ? static_cast<int32_t>(value) : 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

// The keys ParseLoginParameters reads, the four a login needs first.
constexpr std::string_view kParameterKeys[] = {
    "&ip=",      "&port=",    "&player_name=", "&hash_code=", "&server_id=", "&time=",   "&source=",  "&regdate=",
    "&non_kid=", "&id_card=", "&open_time=",   "&is_newst=",  "&stage=",     "&client=", "&cur_ver=", "&client_url="};
constexpr std::size_t kKeyCount = std::size(kParameterKeys);
enum : std::size_t { kIpKey, kPortKey, kNameKey, kHashKey, kNeededKeys };

// An occurrence of a key in a page, and the value the parse takes from it,
// which ends at end (at the value's start when no quote follows).
struct KeyPlace {
  std::size_t at;
  std::string_view value;
  std::size_t end;
};

// A stretch of the page that the engine neither runs nor shows: a comment
// (an old client left there, or one for old browsers only, in a conditional
// comment), or what a <noscript> holds.
struct Stretch {
  std::size_t begin;
  std::size_t end;
};

// The page's carriers of pairs and the stretches it hides, found in one walk.
struct PageCarriers {
  std::vector<std::size_t> starts{0};
  std::vector<Stretch> hidden;  // in order, none inside another
};

// Where each carrier of pairs in the page begins, in order: a tag (from its
// "<" to the ">" that is outside its quoted values), a comment, a script's text (up to
// "</script", whatever "<" it holds), the text between tags. A place
// belongs to the last carrier begun at or before it. The page's text is as
// the engine writes it out: a "<" of a text or a value stands as "&lt;".
PageCarriers CarriersOf(std::string_view html) {
  PageCarriers page;
  std::vector<std::size_t>& starts = page.starts;
  std::size_t noscriptEnd = 0;  // of the <noscript> the walk is in
  for (std::size_t from = 0;;) {
    const std::size_t lt = html.find('<', from);
    if (lt == std::string_view::npos) break;
    if (lt != starts.back()) starts.push_back(lt);
    std::size_t gt = lt + 1;
    if (html.substr(lt, 4) == "<!--") {
      // A comment's text is no value: a quote in it quotes nothing.
      gt = std::min(html.find("-->", lt + 4), html.size()) + 2;
      if (lt >= noscriptEnd) page.hidden.push_back({lt, std::min(gt + 1, html.size())});
    } else {
      for (bool quoted = false; gt < html.size() && (quoted || html[gt] != '>'); ++gt) {
        if (html[gt] == '"') quoted = !quoted;
      }
    }
    if (gt + 1 >= html.size()) break;  // the tag runs to the end of the text
    from = gt + 1;
    starts.push_back(from);
    const std::size_t nameEnd = std::min(html.find_first_of(" \t\n\r\f/>", lt + 1), gt);
    const std::string_view name = html.substr(lt + 1, nameEnd - lt - 1);
    if (name.size() == 8 && FindText(name, "noscript", 1, true) == 1 && lt >= noscriptEnd) {
      const std::size_t close = FindText(html, "</noscript", from + 1, true);
      noscriptEnd = close == 0 ? html.size() : close - 1;
      page.hidden.push_back({lt, noscriptEnd});
    }
    if (name.size() == 6 && FindText(name, "script", 1, true) == 1) {
      const std::size_t close = FindText(html, "</script", from + 1, true);
      if (close == 0) break;
      from = close - 1;
    }
  }
  return page;
}

// The page's keys and carriers, found once for every place a set may begin.
struct PageKeys {
  std::vector<KeyPlace> places[kKeyCount];  // each key's occurrences, in order
  std::vector<KeyPlace> all;                // every key's, in order
  std::vector<std::size_t> carriers;        // CarriersOf
  std::vector<Stretch> hidden;              // CarriersOf

  // Whether a place lies in a stretch the engine neither runs nor shows.
  bool Hidden(std::size_t at) const {
    const auto after =
        std::upper_bound(hidden.begin(), hidden.end(), at,
                         [](std::size_t place, const Stretch& stretch) { return place < stretch.begin; });
    return after != hidden.begin() && at < std::prev(after)->end;
  }

  std::size_t CarrierOf(std::size_t at) const {
    return static_cast<std::size_t>(std::upper_bound(carriers.begin(), carriers.end(), at) - carriers.begin()) - 1;
  }
  // Where the carrier ends: where the next begins, npos for the last.
  std::size_t EndOf(std::size_t carrier) const {
    return carrier + 1 < carriers.size() ? carriers[carrier + 1] : std::string_view::npos;
  }
  // Whether the carrier holds an occurrence of the key.
  bool Holds(std::size_t carrier, std::size_t key) const {
    const std::size_t begin = carriers[carrier];
    const std::size_t end = EndOf(carrier);
    const auto found = std::lower_bound(places[key].begin(), places[key].end(), begin,
                                        [](const KeyPlace& place, std::size_t at) { return place.at < at; });
    return found != places[key].end() && found->at < end;
  }
  // Whether the pair stands alone in its string: no other pair in its
  // value, and it is in no other pair's value.
  bool StandsAlone(const KeyPlace& pair) const {
    const auto next = std::upper_bound(all.begin(), all.end(), pair.at,
                                       [](std::size_t at, const KeyPlace& place) { return at < place.at; });
    if (next != all.end() && next->at < pair.end) return false;
    return next - 1 == all.begin() || std::prev(next, 2)->end <= pair.at;
  }
};

// Whether the parse from a place in the page gives a whole set, one
// client's, and where the set ends: chosen holds, per key, the index of its
// first occurrence from there on. shown: only a set of which no pair is
// hidden (PageKeys::Hidden).
std::optional<std::size_t> WholeSetEnd(const PageKeys& page, const std::size_t (&chosen)[kKeyCount], bool shown) {
  const auto at = [&](std::size_t key) -> const KeyPlace* {
    return chosen[key] < page.places[key].size() ? &page.places[key][chosen[key]] : nullptr;
  };
  for (std::size_t key = 0; key < kNeededKeys; ++key) {
    if (!at(key)) return std::nullopt;
  }
  const int32_t port = LeadingNumber(at(kPortKey)->value);
  if (!IsValidGameHost(at(kIpKey)->value) || port < 1 || port > 65535 || at(kNameKey)->value.empty() ||
      at(kHashKey)->value.empty()) {
    return std::nullopt;
  }
  // The set ends with the carrier of the last of the four a login needs: a
  // further key that comes only after it is none of the set's, so it
  // neither completes the set nor refuses it.
  std::size_t last = 0;
  for (std::size_t key = 0; key < kNeededKeys; ++key) last = std::max(last, at(key)->at);
  const std::size_t end = page.EndOf(page.CarrierOf(last));
  const std::size_t own = page.CarrierOf(at(kIpKey)->at);
  for (std::size_t key = 0; key < kKeyCount; ++key) {
    const KeyPlace* place = at(key);
    if (!place || place->at >= end) continue;
    // A value cut at an escaped quote is a script's copy of the parameters,
    // not the parameters. One that runs over a tag ends at its carrier's
    // end: the text of an element, not a value ("&player_name=p1</p><p
    // class=").
    if (place->value.ends_with('\\') || place->value.find_first_of("<>") != std::string_view::npos) {
      return std::nullopt;
    }
    if (shown && page.Hidden(place->at)) return std::nullopt;
    // A value that runs on over further pairs ("p1&hash_code=…" of a
    // flashvars copy), or a pair inside such a value (a role switch link's
    // "…&player_name=p2&hash_code=H"), is a copy or another player's.
    if (!page.StandsAlone(*place)) return std::nullopt;
    // Where the address's own script or element gives a key, the set takes
    // it from there, not from a link or element before it.
    if (page.CarrierOf(place->at) != own && page.Holds(own, key)) return std::nullopt;
  }
  // The four needed stand together: no other occurrence of any of them
  // between the first and the last.
  for (std::size_t key = 0; key < kNeededKeys; ++key) {
    if (chosen[key] + 1 < page.places[key].size() && page.places[key][chosen[key] + 1].at < last) {
      return std::nullopt;
    }
  }
  return end;
}

}  // namespace

std::optional<std::string_view> FindWholeLoginParameters(std::string_view html, bool arrived) {
  // Every occurrence of each key, with the value after it: up to the next
  // double quote, "" when none follows (as the parse takes it). The quote
  // is looked for once per stretch of text, so a page of many keys and no
  // quotes costs no more than one of a few.
  PageKeys page;
  for (std::size_t key = 0; key < kKeyCount; ++key) {
    const std::string_view name = kParameterKeys[key];
    std::size_t quote = 0;
    bool quoteKnown = false;
    for (std::size_t from = 1;;) {
      const std::size_t found = FindText(html, name, from, true);
      if (found == 0) break;
      const std::size_t valueAt = found - 1 + name.size();
      if (!quoteKnown || (quote != std::string_view::npos && quote < valueAt)) {
        quote = html.find('"', valueAt);
        quoteKnown = true;
      }
      if (quote == std::string_view::npos) {
        page.places[key].push_back({found - 1, std::string_view(), valueAt});
      } else {
        page.places[key].push_back({found - 1, html.substr(valueAt, quote - valueAt), quote});
      }
      page.all.push_back(page.places[key].back());
      from = found + 1;
    }
  }
  // The page format marks a game page by the address key in these very
  // letters; the parse then reads every key in any letter case.
  if (page.places[kIpKey].empty() || html.find("&ip=") == std::string_view::npos) return std::nullopt;
  // No two keys begin at one place: each begins with "&" and holds no other.
  std::sort(page.all.begin(), page.all.end(), [](const KeyPlace& a, const KeyPlace& b) { return a.at < b.at; });
  PageCarriers carriers = CarriersOf(html);
  page.carriers = std::move(carriers.starts);
  page.hidden = std::move(carriers.hidden);
  // From the text's beginning and from each occurrence on, the parse takes
  // each key's first occurrence there. A set that the engine runs or shows
  // comes before a copy in a comment or a <noscript>, which is taken only
  // from a document that has wholly arrived with no other (a client for old
  // browsers only): while it arrives, the live client may be on its way.
  for (const bool shown : {true, false}) {
    if (!shown && (!arrived || page.hidden.empty())) break;
    std::size_t chosen[kKeyCount] = {};
    for (std::size_t next = 0; next <= page.all.size(); ++next) {
      const std::size_t start = next == 0 ? 0 : page.all[next - 1].at;
      // No set begins after the last address.
      if (start > page.places[kIpKey].back().at) break;
      for (std::size_t key = 0; key < kKeyCount; ++key) {
        while (chosen[key] < page.places[key].size() && page.places[key][chosen[key]].at < start) ++chosen[key];
      }
      if (const std::optional<std::size_t> end = WholeSetEnd(page, chosen, shown)) {
        // The last carrier's set runs to the text's end (substr stops there).
        return html.substr(start, *end - start);
      }
    }
  }
  return std::nullopt;
}

std::string TrimPageSpaces(std::string_view text) {
  for (;;) {
    if (!text.empty() && text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.substr(0, kFullWidthSpace.size()) == kFullWidthSpace) {
      text.remove_prefix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!text.empty() && text.back() == ' ') {
      text.remove_suffix(1);
    } else if (text.size() >= kFullWidthSpace.size() &&
               text.substr(text.size() - kFullWidthSpace.size()) == kFullWidthSpace) {
      text.remove_suffix(kFullWidthSpace.size());
    } else {
      break;
    }
  }
  return std::string(text);
}

std::string Utf8BytesToText(std::string_view bytes) {
  if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string WideBytesToText(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
}

std::string UrlDecodeUtf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // A broken escape ("%", "%4", "%zz") is kept as it stands.
    const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      bytes += '%';
      continue;
    }
    const char byte = static_cast<char>(high * 16 + low);
    if (byte != '\0') bytes += byte;
    i += 2;
  }
  return Utf8BytesToText(bytes);
}

bool ParseLoginParameters(SessionContext& session, std::string_view html, std::optional<bool> withServerId) {
  G().pageLoginDone = 1;
  ConnectionRecord& connection = session.connection;
  LoginParameters& params = connection.loginParams;
  if (withServerId.value_or(true)) connection.serverId = PageValue(html, "&server_id=");
  connection.serverIp = PageValue(html, "&ip=");
  connection.serverPort = LeadingNumber(PageValue(html, "&port="));
  params.playerName = PageValue(html, "&player_name=");
  params.hashCode = PageValue(html, "&hash_code=");
  params.time = PageValue(html, "&time=");
  params.source = PageValue(html, "&source=");
  params.regDate = PageValue(html, "&regdate=");
  params.nonKid = PageValue(html, "&non_kid=");
  params.idCard = PageValue(html, "&id_card=");
  params.openTime = PageValue(html, "&open_time=");
  params.isNewest = PageValue(html, "&is_newst=");
  params.stage = TrimPageSpaces(UrlDecodeUtf8(PageValue(html, "&stage=")));
  params.client = PageValue(html, "&client=");
  params.curVer = PageValue(html, "&cur_ver=");
  params.clientUrl = TrimPageSpaces(UrlDecodeUtf8(PageValue(html, "&client_url=")));
  if (params.playerName.empty()) G().pageLoginDone = 0;
  return !connection.serverIp.empty();
}

}  // namespace yz
