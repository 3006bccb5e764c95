// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/rewards/collect_reward.h"
#include "game/rewards/continuous_count_script.h"
#include "game/rewards/daily_reward_calendar.h"
#include "game/rewards/daily_reward_card.h"
#include "game/rewards/daily_reward_manager.h"
#include "game/rewards/h_ide2x_daily_reward.h"
#include "game/rewards/hide_this_panel.h"
#include "game/rewards/lucky_box_pooler.h"

namespace torvane::game {

// Pairs each component class with a string that matches its C++ name letter for letter, the odd
// capitals of HIde2xDailyReward included. The compiler does not tie the two together: renaming a
// class leaves its string as it was. A new component of this group needs its own line here and its
// header included above.
void RegisterRewardsTypes() {
  engine::RegisterComponent<CollectReward>("CollectReward");
  engine::RegisterComponent<ContinuousCountScript>("ContinuousCountScript");
  engine::RegisterComponent<DailyRewardCalendar>("DailyRewardCalendar");
  engine::RegisterComponent<DailyRewardCard>("DailyRewardCard");
  engine::RegisterComponent<DailyRewardManager>("DailyRewardManager");
  engine::RegisterComponent<HIde2xDailyReward>("HIde2xDailyReward");
  engine::RegisterComponent<HideThisPanel>("HideThisPanel");
  engine::RegisterComponent<LuckyBoxPooler>("LuckyBoxPooler");
}

}  // namespace torvane::game
