// The views the main scene must hold: one view under each name the game opens. This list is the
// one place the set is written down: RegisterClientComponents registers these classes for scene
// files under their class names, and their names come from the classes (kViewName). The
// scene-data test checks the main scene against it both ways, so a view opened in code but
// missing from the scene, or placed in the scene but missing here, fails that test. The view
// manager needs no list: it registers whatever views lie under its node.
#pragma once

#include "client/ui/views/cd_view.h"
#include "client/ui/views/game_quit_view.h"
#include "client/ui/views/table_ad_view.h"
#include "client/ui/views/view_table_check.h"
#include "client/views/account/building_info_view.h"
#include "client/views/account/money_record_view.h"
#include "client/views/account/rank_view.h"
#include "client/views/account/rule_view.h"
#include "client/views/account/setting_view.h"
#include "client/views/account/share_view.h"
#include "client/views/account/user_center_view.h"
#include "client/views/account/withdraw_view.h"
#include "client/views/dialogs/fail_reward_view.h"
#include "client/views/dialogs/get_gold_view.h"
#include "client/views/dialogs/level_up_reward_view.h"
#include "client/views/dialogs/no_money_view.h"
#include "client/views/dialogs/red_pocket_detail_view.h"
#include "client/views/dialogs/shake_red_pocket_view.h"
#include "client/views/dialogs/show_red_pocket_view.h"

using MainSceneViews =
    ViewTypes<BuildingInfoView, CDView, FailRewardView, GameQuitView, GetGoldView,
              LevelUpRewardView, MoneyRecordView, NoMoneyView, RankView, RedPocketDetailView,
              RuleView, SettingView, ShakeRedPocketView, ShareView, ShowRedPocketView, TableAdView,
              UserCenterView, WithDrawView>;
