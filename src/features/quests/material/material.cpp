#include "features/quests/material/material.h"

#include <cstdint>
#include <optional>

#include "engine/settings_window/game_tables.h"
#include "features/inventory/bag/item_requests.h"
#include "features/quests/mission/mission.h"
#include "features/quests/sweep/sweep_reports.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"

namespace yz {
namespace {

constexpr int32_t kFightPower = 5;
constexpr int32_t kMaterialType = 10003;

// Positions in a materialTargets entry.
constexpr std::size_t kReelItem = 0;
constexpr std::size_t kTicked = 1;
constexpr std::size_t kReelCount = 2;

// An entry as the settings window writes it, ticked.
bool IsTickedTarget(const Json& entry) {
  return entry.Size() > kReelCount && entry.At(kTicked).IsBool() && entry.At(kTicked).AsBool() &&
         entry.At(kReelItem).IsNumber() && entry.At(kReelCount).IsNumber();
}

// The material at a position of the reel data as it stands now; nothing
// once a reply has made the list shorter.
std::optional<ReelMaterialEntry> MaterialAt(const SessionContext& session, std::size_t position) {
  const std::vector<ReelMaterialEntry>& materials = session.runState.reelData.reelMaterials;
  if (position >= materials.size()) return std::nullopt;
  return materials[position];
}

bool StillShort(const SessionContext& session, std::size_t position, int32_t reels) {
  const std::optional<ReelMaterialEntry> material = MaterialAt(session, position);
  return material && material->owned < int64_t{material->neededPerReel} * reels;
}

bool HasFightPower(const SessionContext& session) { return session.player.power >= kFightPower; }

// How the walk goes on after one material.
enum class Next { PowerTest, NextMaterial, Stop };

class MaterialWalk {
 public:
  explicit MaterialWalk(SessionContext& session) : session_(session) {}

  void Run() {
    const std::size_t targets = session_.settings.materialTargets.Size();
    for (std::size_t i = 0; i < targets; ++i) {
      // The settings window may rebuild the list inside any wait.
      const Json entry = session_.settings.materialTargets.At(i);
      if (!IsTickedTarget(entry)) continue;
      if (!CollectReel(i, entry.At(kReelItem).AsInt32(), entry.At(kReelCount).AsInt32())) return;
    }
  }

 private:
  // False when the routine ends.
  bool CollectReel(std::size_t target, int32_t reel, int32_t reels) {
    RequestItemGetFactureReelData(session_, reel);
    if (watch_.Ended()) return false;
    const std::size_t materials = session_.runState.reelData.reelMaterials.size();
    for (std::size_t j = 0; j < materials; ++j) {
      const std::optional<ReelMaterialEntry> material = MaterialAt(session_, j);
      if (!material) break;
      Next next = Next::PowerTest;
      if (ItemTypeId(material->materialId) == kMaterialType && StillShort(session_, j, reels)) {
        next = Collect(target, reel, j, material->dropMission, reels);
      }
      if (next == Next::Stop) return false;
      if (next == Next::PowerTest && !HasFightPower(session_)) return false;
    }
    return true;
  }

  Next Collect(std::size_t target, int32_t reel, std::size_t position, int32_t dropMission, int32_t reels) {
    session_.runState.sectionMissions.clear();
    RequestMissionGetSections(session_, GetMissionTown(dropMission));
    if (watch_.Ended()) return Next::Stop;
    const int32_t pick = PickSectionMission(session_, dropMission);
    if (pick == 0) return Next::NextMaterial;
    if (pick != dropMission) {
      // The drop mission is not open yet: the town's last mission brings
      // the player nearer to it.
      FightMission(session_, pick);
      return watch_.Ended() ? Next::Stop : Next::NextMaterial;
    }
    while (HasFightPower(session_) && StillShort(session_, position, reels)) {
      AppendLog(session_, "[材料]收集材料");
      // A fight that did not take place spends no power, so trying again
      // would never end.
      const int fought = FightMission(session_, dropMission);
      if (watch_.Ended()) return Next::Stop;
      if (fought == 0) break;
      const Json entry = session_.settings.materialTargets.At(target);
      RequestItemGetFactureReelData(session_, IsTickedTarget(entry) ? entry.At(kReelItem).AsInt32() : reel);
      if (watch_.Ended()) return Next::Stop;
    }
    return Next::PowerTest;
  }

  SessionContext& session_;
  const SessionWatch watch_;
};

}  // namespace

int HasEnabledMaterial(const SessionContext& session) {
  const Json& targets = session.settings.materialTargets;
  for (std::size_t i = 0; i < targets.Size(); ++i) {
    if (IsTickedTarget(targets.At(i))) return 1;
  }
  return 0;
}

void RunMaterialCollection(SessionContext& session) {
  if (session.flags.busy != 0 || !HasFightPower(session) || HasEnabledMaterial(session) == 0) return;
  MaterialWalk(session).Run();
}

void RegisterMaterialCollection() { RegisterRoutine("RunMaterialCollection", RunMaterialCollection); }

}  // namespace yz
