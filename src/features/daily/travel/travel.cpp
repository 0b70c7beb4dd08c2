/*
 * Runs the day's travel events. The routine only asks for an event; the event reply normalises the
 * question and first option, cuts them into lookup keys, reads the bank file afresh, and answers
 * with the option the priorities pick, or with the first option when the lookup gives none. The
 * activity-info and answer replies set the countdown and the events-left counter that the routine
 * checks, so the counter is refreshed after every answer.
 */
#include "features/daily/travel/travel.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "features/daily/travel/question_bank.h"
#include "platform/files.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// kTravelRequests is indexed by this enum, so the rows must keep its order; the last value of each
// row is the wait in seconds.
enum class TravelRequest { GetEventAndAnswer, GetActivityInfo, AnswerTravelEvent };
// In the order of TravelRequest.
constexpr RequestRow kTravelRequests[] = {
    {"Mod_TravelEvent_Base", "get_event_and_answer", 3},
    {"Mod_TravelEvent_Base", "get_activity_info", 5},
    {"Mod_TravelEvent_Base", "answer_travel_event", 3},
};

// DispatchByAction finds the handler by the reply's action name, so the order of these rows does
// not matter.
constexpr ActionRow kTravelActions[] = {
    {"get_activity_info", OnTravelEventGetActivityInfo},
    {"get_event_and_answer", OnTravelEventGetEventAndAnswer},
    {"answer_travel_event", OnTravelEventAnswerTravelEvent},
};

// Positions of an event reply and of one of its options.
constexpr std::size_t kEventId = 0;
// Positions in the event reply body; kOptionId and kOptionText are positions inside one option.
constexpr std::size_t kQuestion = 1;
constexpr std::size_t kOptions = 2;
constexpr std::size_t kOptionId = 0;
constexpr std::size_t kOptionText = 2;

// Events left: allowed minus done. The server may send reals; the
// difference is cut toward zero.
int32_t EventsLeft(const Json& done, const Json& allowed) {
  // For example, allowed 5 and done 2 gives 3; done 6 gives -1, which the routine treats like 0.
  return Json::FromDouble(allowed.AsDouble() - done.AsDouble()).AsInt32();
}

// The id stays a Json until it is answered with, when AsInt32 converts it.
struct TravelOption {
  Json id;
  std::string text;  // normalised
};

// The event's options, their texts normalised; nothing when an option's id
// is not a number or its text is not a text.
std::optional<std::vector<TravelOption>> ReadOptions(const Json& list) {
  // An absent list gives an empty vector, and the handler then returns without answering; any
  // other value that is not an array rejects the event.
  if (!list.IsEmpty() && !list.IsArray()) return std::nullopt;
  std::vector<TravelOption> options;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const Json option = list.At(i);
    // One malformed option rejects every option, so no answer is sent.
    if (!ReadsAsNumber(option.At(kOptionId)) || !ReadsAsText(option.At(kOptionText))) return std::nullopt;
    options.push_back({option.At(kOptionId), NormaliseTravelText(ReplyText(option.At(kOptionText)))});
  }
  return options;
}

// A copy of the user's four priorities; LookUpTravelAnswer skips values outside 1 to 4.
std::array<int32_t, kTravelRewards> Priorities(const SessionContext& session) {
  return session.settings.travelPriority.values;
}

}  // namespace

int RequestTravelEventGetEventAndAnswer(SessionContext& session) {
  return SendRequestRow(session, kTravelRequests, TravelRequest::GetEventAndAnswer);
}

int RequestTravelEventGetActivityInfo(SessionContext& session) {
  return SendRequestRow(session, kTravelRequests, TravelRequest::GetActivityInfo);
}

// Event id first, then option id, as numbers.
int RequestTravelEventAnswerTravelEvent(SessionContext& session, int32_t eventId, int32_t optionId) {
  return SendRequestRow(session, kTravelRequests, TravelRequest::AnswerTravelEvent,
                        ArgumentText().Number(eventId).Number(optionId));
}

// The answer is sent by the reply handler, not here; this only asks for an event while the counter
// is above 0.
void RunTravelEvent(SessionContext& session) {
  if (!session.settings.autoTravelEvent || session.counters.travelEventsLeft <= 0) return;
  RequestTravelEventGetEventAndAnswer(session);
}

void OnTravelEventGetActivityInfo(SessionContext& session, const Json& body) {
  // Value 2 is the countdown; values 0 and 1 are done and allowed.
  if (body.Size() < 4 || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  session.countdowns[travelCountdown] = body.At(2).AsInt32();
  session.counters.travelEventsLeft = EventsLeft(body.At(0), body.At(1));
}

void OnTravelEventAnswerTravelEvent(SessionContext& session, const Json& body) {
  // Value 0 is the outcome text; values 2, 3 and 4 are done, allowed and the countdown, read as in
  // the activity info.
  if (body.Size() < 6 || !ReadsAsText(body.At(0)) || !PositionsReadAsNumbers(body, {2, 3, 4})) return;
  AppendLog(session, "[仙旅]仙旅奇缘," + ReplyText(body.At(0)));
  session.countdowns[travelCountdown] = body.At(4).AsInt32();
  session.counters.travelEventsLeft = EventsLeft(body.At(2), body.At(3));
}

void OnTravelEventGetEventAndAnswer(SessionContext& session, const Json& body) {
  if (body.Size() < 4 || !ReadsAsNumber(body.At(kEventId)) || !ReadsAsText(body.At(kQuestion))) return;
  const Json eventId = body.At(kEventId);
  const std::string rawQuestion = ReplyText(body.At(kQuestion));
  // An empty question carries a status in the event id slot: a cooldown asks for the activity info
  // to refresh the countdown, and the maximum count zeroes the counter so the routine stops. Other
  // statuses fall through to the option checks.
  if (rawQuestion.empty()) {
    if (StatusIs(eventId, "TravelEvent.CD_TIME")) {
      RequestTravelEventGetActivityInfo(session);
      return;
    }
    if (StatusIs(eventId, "TravelEvent.REACH_MAX_COUNT")) {
      session.counters.travelEventsLeft = 0;
      return;
    }
  }
  const std::optional<std::vector<TravelOption>> options = ReadOptions(body.At(kOptions));
  if (!options) return;
  // Without options there is nothing to answer with.
  if (ReplyNumberIs(eventId, 0) || options->empty()) return;

  const std::string question = NormaliseTravelText(rawQuestion);
  const TravelOption& first = options->front();
  const std::string second = options->size() > 1 ? (*options)[1].text : std::string();
  const std::optional<std::string> bankBytes = ReadWholeFile(RunPath(kTravelBankFile));
  // Both keys drop 6 GBK bytes: a question of 10 Chinese characters (20 bytes) keeps its first 7.
  // A missing file counts as empty bytes, so no entry is found.
  const TravelLookup lookup = LookUpTravelAnswer(ParseTravelBank(bankBytes.value_or("")), TravelLookupKey(question),
                                                 TravelLookupKey(first.text), Priorities(session));
  // The bank is read again for every event: an entry is named the first
  // time the lookup passes over it in a run.
  for (const std::string& entry : lookup.skipped) {
    if (G().reportedTravelEntries.insert(entry).second)
      AppendLog(session,
                OneLogLineText(std::string("[仙旅]题库") + kTravelBankFile + "中这一条格式不对，已跳过：" + entry));
  }

  if (lookup.option) {
    // Option 1 or 2 becomes index 0 or 1; when the event has only one option, index 1 gives id 0
    // and the first option is answered below.
    const std::size_t chosen = static_cast<std::size_t>(*lookup.option - 1);
    const int32_t optionId = chosen < options->size() ? (*options)[chosen].id.AsInt32() : 0;
    if (optionId > 0) {
      RequestTravelEventAnswerTravelEvent(session, eventId.AsInt32(), optionId);
      return;
    }
  }
  // Logs the texts so the bank can be corrected; the last line tells a known entry with tied or
  // skipped priorities from no entry at all.
  AppendLog(session, "Title:" + question);
  AppendLog(session, "Answer:" + first.text);
  AppendLog(session, "Answer:" + second);
  AppendLog(session, lookup.entryFound ? "[仙旅]未找到答案[需修正]，随机回答" : "[仙旅]未找到题库[需修正]，随机回答");
  RequestTravelEventAnswerTravelEvent(session, eventId.AsInt32(), first.id.AsInt32());
}

void DispatchTravelEventReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kTravelActions, session, actionName, body);
}

void RegisterTravelEvents() {
  RegisterRoutine("RunTravelEvent", RunTravelEvent);
  RegisterReplyDispatcher("Mod_TravelEvent_Base", DispatchTravelEventReply);
  // Fetches the countdown and counter at login, so the routine has a count before its first pass;
  // the optional argument is ignored.
  RegisterPostLoginRequest("RequestTravelEventGetActivityInfo", [](SessionContext& session, std::optional<int32_t>) {
    RequestTravelEventGetActivityInfo(session);
  });
}

}  // namespace yz
