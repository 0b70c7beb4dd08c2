/*
 * Implements the fake game server. The constructor reads every module's actions from the protocol
 * description into actions_. Each connection's bytes are collected per socket until a whole
 * length-prefixed packet has arrived, which is then decoded by its module and action ids,
 * recorded, answered and counted, in that order. Answers come from scripts, one-time scripts
 * first. A script's steps run until a pause; the rest is then kept either as a Pending entry that
 * RunDue resumes when the virtual pump advances, or on a real timer.
 */
#include "support/fake_game_server.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstring>

#include "platform/clock.h"
#include "support/fakes.h"
#include "support/protocol_fixtures.h"

namespace yz::test {
namespace {

// The server's own coding of the wire types, written apart from the
// program's codec so that the two check each other.

void PutBigEndian(std::string& out, uint64_t value, int bytes) {
  // Writes the low bytes of value, most significant first: value 0x0102 with bytes 2 gives 01 02,
  // and any higher bytes are dropped. A negative number cast to uint64_t keeps its two's
  // complement, so -1 in two bytes gives FF FF.
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// Walks the type list and the value list side by side. A nested array type stands for a list of
// records: it is written as a two-byte count, then each record coded by that nested list's own
// types.
void EncodeValues(const Json& values, const Json& types, std::string& out) {
  for (std::size_t i = 0; i < types.Size(); ++i) {
    const Json type = types.At(i);
    const Json value = values.At(i);
    if (type.IsArray()) {
      PutBigEndian(out, value.Size(), 2);
      for (std::size_t r = 0; r < value.Size(); ++r) EncodeValues(value.At(r), type, out);
      continue;
    }
    const std::string name = type.AsString();
    if (name == "BooleanUtil") {
      out.push_back(value.AsBool() ? 1 : 0);
    } else if (name == "ByteUtil") {
      PutBigEndian(out, static_cast<uint64_t>(value.AsInt64()), 1);
    } else if (name == "ShortUtil") {
      PutBigEndian(out, static_cast<uint64_t>(value.AsInt64()), 2);
    } else if (name == "IntUtil") {
      PutBigEndian(out, static_cast<uint64_t>(value.AsInt64()), 4);
    } else if (name == "LongUtil") {
      PutBigEndian(out, static_cast<uint64_t>(value.AsInt64()), 8);  // high word signed, low unsigned
    } else if (name == "FloatUtil") {
      const float f = static_cast<float>(value.AsDouble());
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      // The float's IEEE bit pattern is copied as it stands, not converted, so the decoder can
      // restore the exact value.
      PutBigEndian(out, bits, 4);
    } else if (name == "DoubleUtil") {
      const double d = value.AsDouble();
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      PutBigEndian(out, bits, 8);
    } else if (name == "StringUtil") {
      // A value that is not a string is written as an empty one, that is, a length of 0 and no
      // bytes.
      const std::string text = value.IsString() ? value.AsString() : std::string();
      PutBigEndian(out, text.size(), 2);
      out += text;
    }
    // JSONUtil and unknown names: nothing on the wire.
  }
}

// Reads big-endian fields from a byte view, front to back; the view must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // Bytes past the end read as zero and do not move the position, so a short packet decodes to
  // zeros instead of failing.
  uint64_t Take(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
      value <<= 8;
      if (pos_ < bytes_.size()) value |= static_cast<uint8_t>(bytes_[pos_++]);
    }
    return value;
  }
  std::string TakeBytes(std::size_t count) {
    // substr stops at the end of the view, so fewer than count bytes may come back, and the
    // position moves only by what was taken.
    const std::string out(bytes_.substr(pos_, count));
    pos_ += out.size();
    return out;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Mirrors EncodeValues, one JSON array entry per type. A nested array type reads a two-byte count
// and then that many records, each one an array by the nested types. Unknown type names consume
// nothing and add no entry.
Json DecodeValues(Reader& reader, const Json& types) {
  Json out = Json::Array();
  for (std::size_t i = 0; i < types.Size(); ++i) {
    const Json type = types.At(i);
    if (type.IsArray()) {
      const uint64_t count = reader.Take(2);
      Json records = Json::Array();
      for (uint64_t r = 0; r < count; ++r) records.Append(DecodeValues(reader, type));
      out.Append(records);
      continue;
    }
    const std::string name = type.AsString();
    if (name == "BooleanUtil") {
      out.Append(Json::FromBool(reader.Take(1) != 0));
    } else if (name == "ByteUtil") {
      // A byte comes back unsigned, from 0 to 255.
      out.Append(Json::FromInt(static_cast<int64_t>(reader.Take(1))));
    } else if (name == "ShortUtil") {
      // The casts to int16_t and int32_t sign-extend, so FF FF reads as -1 and not 65535.
      out.Append(Json::FromInt(static_cast<int16_t>(reader.Take(2))));
    } else if (name == "IntUtil") {
      out.Append(Json::FromInt(static_cast<int32_t>(reader.Take(4))));
    } else if (name == "LongUtil") {
      out.Append(Json::FromInt(static_cast<int64_t>(reader.Take(8))));
    } else if (name == "FloatUtil") {
      const uint32_t bits = static_cast<uint32_t>(reader.Take(4));
      float f = 0;
      std::memcpy(&f, &bits, sizeof f);
      out.Append(Json::FromDouble(f));
    } else if (name == "DoubleUtil") {
      const uint64_t bits = reader.Take(8);
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      out.Append(Json::FromDouble(d));
    } else if (name == "StringUtil") {
      out.Append(Json::FromString(reader.TakeBytes(static_cast<std::size_t>(reader.Take(2)))));
    }
  }
  return out;
}

}  // namespace

// ---- Script -------------------------------------------------------------------

FakeGameServer::Script& FakeGameServer::Script::Reply(const std::string& module, const std::string& action,
                                                      const std::string& values) {
  // Coded when the script is written, through the server's description, so an action missing from
  // it adds an empty write.
  return Raw(server_->Packet(module, action, values));
}

FakeGameServer::Script& FakeGameServer::Script::Compressed(const std::string& module, const std::string& action,
                                                           const std::string& values) {
  return Raw(server_->CompressedPacket(module, action, values));
}

FakeGameServer::Script& FakeGameServer::Script::Raw(std::string bytes) {
  steps_.push_back({Step::Write, std::move(bytes), 0});
  return *this;
}

// Cut offsets are absolute and must rise. For 10 bytes with cuts {3, 7}, the writes are [0,3), a
// pause, [3,7), a pause, [7,10). A zero, a repeated or a falling offset, or one past the end, is
// skipped.
FakeGameServer::Script& FakeGameServer::Script::Split(const std::string& bytes, std::vector<std::size_t> cuts) {
  std::size_t from = 0;
  // The end is added as a last cut so that the tail after the final offset is written too.
  cuts.push_back(bytes.size());
  for (const std::size_t cut : cuts) {
    if (cut <= from || cut > bytes.size()) continue;
    // No pause before the first piece, only between pieces.
    if (from > 0) After(1);
    Raw(bytes.substr(from, cut - from));
    from = cut;
  }
  return *this;
}

FakeGameServer::Script& FakeGameServer::Script::After(int ms) {
  steps_.push_back({Step::Delay, {}, ms});
  return *this;
}

FakeGameServer::Script& FakeGameServer::Script::Close() {
  steps_.push_back({Step::Close, {}, 0});
  return *this;
}

// ---- Server -------------------------------------------------------------------

FakeGameServer::FakeGameServer(Json protocol, VirtualPump* pump, int port)
    : server_(new QTcpServer(this)), pump_(pump) {
  // Each module under "Object" holds its actions under its own "Object", each with numeric module
  // and action ids and the request and response type lists.
  if (protocol.IsEmpty()) protocol = LoadProtocolSource();
  EXPECT_TRUE(protocol.IsObject()) << "no protocol description for the fake game server";
  const Json modules = protocol.Get("Object");
  modules.ForEachMember([this](std::string_view moduleName, const Json& module) {
    module.Get("Object").ForEachMember([&](std::string_view actionName, const Json& action) {
      actions_.push_back(
          {std::string(moduleName), std::string(actionName), static_cast<int>(action.Get("module").AsInt64()),
           static_cast<int>(action.Get("action").AsInt64()), action.Get("request"), action.Get("response")});
    });
  });
  connect(server_, &QTcpServer::newConnection, this, &FakeGameServer::OnNewConnection);
  server_->listen(QHostAddress(QStringLiteral("127.0.0.1")), static_cast<quint16>(port));
  // The listener resumes paused scripts whenever the pump advances virtual time; the destructor
  // removes it so the pump does not call back into a destroyed server.
  if (pump_) listener_ = pump_->AddAdvanceListener([this] { RunDue(); });
}

FakeGameServer::~FakeGameServer() {
  if (pump_) pump_->RemoveAdvanceListener(listener_);
}

// Reports 0 when listen failed, for example when a fixed port was taken.
int FakeGameServer::port() const { return server_->isListening() ? server_->serverPort() : 0; }

FakeGameServer::Script& FakeGameServer::On(const std::string& module, const std::string& action) {
  const ScriptKey key(module, action);
  auto it = scripts_.find(key);
  // emplace does not overwrite an existing key, so the old script is erased first for the new one
  // to replace it.
  if (it != scripts_.end()) scripts_.erase(it);
  return scripts_.emplace(key, Script(this)).first->second;
}

FakeGameServer::Script& FakeGameServer::Once(const std::string& module, const std::string& action) {
  // A deque keeps references to its elements valid across push_back, so the returned Script stays
  // usable while more Once scripts are added.
  once_.emplace_back(ScriptKey(module, action), Script(this));
  return once_.back().second;
}

FakeGameServer::Script& FakeGameServer::On(const std::string& action) { return On({}, action); }

FakeGameServer::Script& FakeGameServer::Once(const std::string& action) { return Once({}, action); }

bool FakeGameServer::Answers(const ScriptKey& key, const Request& request) {
  return key.second == request.action && (key.first.empty() || key.first == request.module);
}

// With no connection yet, latest_ is null and RunSteps returns at once, writing nothing.
void FakeGameServer::Play(const Script& script) { RunSteps(latest_, script.steps_, 0); }

const FakeGameServer::ActionInfo* FakeGameServer::FindById(int moduleId, int actionId) const {
  for (const ActionInfo& info : actions_) {
    if (info.moduleId == moduleId && info.actionId == actionId) return &info;
  }
  return nullptr;
}

const FakeGameServer::ActionInfo* FakeGameServer::FindByName(const std::string& module,
                                                             const std::string& action) const {
  for (const ActionInfo& info : actions_) {
    if (info.module == module && info.action == action) return &info;
  }
  return nullptr;
}

std::string FakeGameServer::Packet(const std::string& module, const std::string& action,
                                   const std::string& values) const {
  const ActionInfo* info = FindByName(module, action);
  if (!info) {
    ADD_FAILURE() << "the fake game server's description has no " << module << "." << action;
    return {};
  }
  const Json parsed = Json::Parse(values);
  EXPECT_TRUE(parsed.IsArray()) << "reply values are not a JSON array: " << values;
  std::string body;
  // The body starts with one byte each for the module id and the action id. For ids 3 and 5 with
  // one IntUtil value 7, the body is 03 05 00 00 00 07 and the packet is 00 00 00 06 followed by
  // those bytes.
  body.push_back(static_cast<char>(info->moduleId));
  body.push_back(static_cast<char>(info->actionId));
  EncodeValues(parsed, info->response, body);
  std::string packet;
  PutBigEndian(packet, body.size(), 4);
  return packet + body;
}

std::string FakeGameServer::CompressedPacket(const std::string& module, const std::string& action,
                                             const std::string& values) const {
  const std::string plain = Packet(module, action, values);
  // An unknown action gives an empty packet, which is returned as it is.
  if (plain.size() < 4) return {};
  // The default level gives the stream header 78 9C that marks a
  // compressed packet.
  const std::string compressed = ZlibCompress(std::string_view(plain).substr(4), 6);
  // The compressed body gets its own four-byte length prefix, in place of the plain one that was
  // stripped.
  std::string packet;
  PutBigEndian(packet, compressed.size(), 4);
  return packet + compressed;
}

std::vector<FakeGameServer::Request> FakeGameServer::RequestsOf(const std::string& module,
                                                                const std::string& action) const {
  std::vector<Request> out;
  for (const Request& request : requests_) {
    if (Answers(ScriptKey(module, action), request)) out.push_back(request);
  }
  return out;
}

std::vector<FakeGameServer::Request> FakeGameServer::RequestsOf(const std::string& action) const {
  return RequestsOf({}, action);
}

bool FakeGameServer::Connected() const { return latest_ && latest_->state() == QAbstractSocket::ConnectedState; }

// Counting is per socket and starts at zero for each new connection; already-open connections keep
// the count they have.
void FakeGameServer::CloseAfter(int requests, int times) {
  closeAfterRequests_ = requests;
  closeTimes_ = times;
}

void FakeGameServer::Note(const std::string& line) const {
  if (eventLog_) eventLog_(line);
}

void FakeGameServer::CloseFromServer(QTcpSocket* socket) {
  // Marked first: the socket may report the close before this returns. A
  // socket that has closed already reports nothing more.
  if (socket->state() != QAbstractSocket::UnconnectedState) closedByServer_.insert(socket);
  socket->disconnectFromHost();
}

void FakeGameServer::CountRequest(QTcpSocket* socket, const Request& request) {
  // With its values: one who drives the program by hand sees what it sent
  // (the login's player and key).
  Note("request " + (request.action.empty() ? std::string("(unknown)")
                                            : request.module + "." + request.action + " " + request.values.ToText()));
  // An answer that closed the connection itself leaves nothing to count.
  if (closeAfterRequests_ <= 0 || buffers_.count(socket) == 0) return;
  // Only the exact count closes, so later requests on a connection that stayed open pass by. With
  // CloseAfter(2, 1), the first connection closes at its second request, and later connections
  // stay open.
  if (++requestCounts_[socket] != closeAfterRequests_) return;
  if (closeTimes_ > 0 && closedAfterRequests_ >= closeTimes_) return;
  ++closedAfterRequests_;
  Note("closing the connection after " + std::to_string(closeAfterRequests_) + " request(s)");
  CloseFromServer(socket);
}

void FakeGameServer::OnNewConnection() {
  // Takes every pending connection, since one signal may stand for several.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    latest_ = socket;
    const int number = connections_;
    Note("connection " + std::to_string(number));
    // Each write goes out at once: with Nagle's algorithm a second small
    // write would wait (in real time) for the acknowledgement of the first,
    // while the tests' waits run in virtual time.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Creates the socket's empty buffer; its presence marks the connection as open for OnReadyRead
    // and CountRequest until disconnected removes it.
    buffers_[socket];
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, number] {
      // The erase tells whether the server closed the connection and also clears the mark, so a
      // note goes out only for a close by the client.
      if (closedByServer_.erase(socket) == 0) Note("client closed connection " + std::to_string(number));
      buffers_.erase(socket);
      requestCounts_.erase(socket);
      // deleteLater, because the socket is still emitting this signal.
      socket->deleteLater();
    });
  }
}

void FakeGameServer::OnReadyRead(QTcpSocket* socket) {
  const QByteArray bytes = socket->readAll();
  buffers_[socket].append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  for (;;) {
    // Looked up anew each time: an answer that closes the connection drops
    // the socket's buffer.
    const auto found = buffers_.find(socket);
    if (found == buffers_.end() || found->second.size() < 4) return;
    std::string& buffer = found->second;
    Reader header(buffer);
    // A four-byte big-endian length of the body that follows. With 10 bytes buffered and a length
    // of 8, the packet needs 12 bytes, so the loop waits for more.
    const uint64_t length = header.Take(4);
    if (buffer.size() - 4 < length) break;
    Request request;
    request.bytes = buffer.substr(4, length);
    buffer.erase(0, 4 + length);
    Reader body(request.bytes);
    const int moduleId = static_cast<int>(body.Take(1));
    const int actionId = static_cast<int>(body.Take(1));
    // Ids missing from the description leave module, action and values empty, but the request is
    // still recorded and offered to the scripts.
    if (const ActionInfo* info = FindById(moduleId, actionId)) {
      request.module = info->module;
      request.action = info->action;
      request.values = DecodeValues(body, info->request);
    }
    // Recorded before the answer, so the request is visible in requests() even if answering closes
    // the connection.
    requests_.push_back(request);
    Answer(socket, requests_.back());
    CountRequest(socket, requests_.back());
  }
}

void FakeGameServer::Answer(QTcpSocket* socket, const Request& request) {
  for (auto it = once_.begin(); it != once_.end(); ++it) {
    if (Answers(it->first, request)) {
      // Copied before the erase, which destroys the deque entry.
      const Script script = it->second;
      once_.erase(it);
      RunSteps(socket, script.steps_, 0);
      return;
    }
  }
  // The module's own script first, then one for the action in any module.
  for (const ScriptKey& key : {ScriptKey(request.module, request.action), ScriptKey({}, request.action)}) {
    // The Answers check lets the any-module key match only when its action equals the request's.
    const auto it = scripts_.find(key);
    if (it != scripts_.end() && Answers(key, request)) {
      RunSteps(socket, it->second.steps_, 0);
      return;
    }
  }
}

// The steps are taken by value so that a paused remainder keeps its own copy after the script in
// the maps has been replaced or erased.
void FakeGameServer::RunSteps(QPointer<QTcpSocket> socket, std::vector<Script::Step> steps, std::size_t from) {
  for (std::size_t i = from; i < steps.size(); ++i) {
    // The QPointer turns null once the socket is deleted, so a script whose connection has gone
    // stops quietly.
    if (!socket) return;
    const Script::Step& step = steps[i];
    switch (step.kind) {
      case Script::Step::Write:
        socket->write(step.bytes.data(), static_cast<qint64>(step.bytes.size()));
        socket->flush();
        break;
      case Script::Step::Close:
        CloseFromServer(socket);
        break;
      case Script::Step::Delay:
        if (pump_) {
          // Due at the virtual clock's current time plus ms; RunDue resumes it from the next step.
          pending_.push_back({CurrentClock().MonotonicMs() + step.ms, socket, steps, i + 1});
        } else {
          QTimer::singleShot(step.ms, this, [this, socket, steps, i] { RunSteps(socket, steps, i + 1); });
        }
        // A pause ends this run; the later steps are left to the timer or to RunDue.
        return;
    }
  }
}

void FakeGameServer::RunDue() {
  const int64_t now = CurrentClock().MonotonicMs();
  std::vector<Pending> due;
  // Due entries are moved out first because resuming them may add new Pending entries, which would
  // break this iteration.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->dueMs <= now) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& pending : due) RunSteps(pending.socket, std::move(pending.steps), pending.next);
}

}  // namespace yz::test
