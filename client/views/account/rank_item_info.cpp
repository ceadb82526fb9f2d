/*
 * Fills one ranking widget and supplies the level text and building name that other views can use.
 * InitInfo can run again on the same widget for another entry, so it sets each bound text anew.
 * _photoUrl holds the address wanted now, and the icon callback compares its answer with it before
 * touching the picture.
 */
#include "client/views/account/rank_item_info.h"

#include "client/model/config.h"
#include "client/services/head_icon.h"
#include "client/services/localization_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

std::string RankLevelText(std::int32_t level) {
    const auto& lang = LocalizationManager::Instance();
    return lang ? lang->GetStringFormat("rank_level", {level}) : std::to_string(level);
}

std::string RankBuildingName(std::int32_t level) {
    const auto& config = Config::Instance();
    const BuildingConfig::BuildingItem* item = config ? config->GetBuildingConfig(level) : nullptr;
    return item ? item->Name : std::string();
}

void RankItemInfo::Reflect(engine::FieldVisitor& fields) {
    fields.Field("HpImage", HpImage);
    fields.Field("RankSp", RankSp);
    fields.Field("Name", Name);
    fields.Field("Level", Level);
    fields.Field("Build", Build);
    fields.Field("RankNum", RankNum);
    fields.Field("RankSPs", RankSPs);
}

void RankItemInfo::InitInfo(const RankItem& info) {
    if (Name) {
        Name->SetValue(info.nickName);
    }
    if (Level) {
        Level->SetValue(RankLevelText(info.level));
    }
    ShowRank(info.rank);

    const std::string url = info.photo + std::string(HeadIcon::kSizeSuffix);
    // An unchanged address keeps its picture, which avoids a flash of the default. The new address
    // is stored before GetIcon is called, so that even an immediate answer is compared with the
    // right one.
    if (url != _photoUrl) {
        _photoUrl = url;
        if (HpImage) {
            HpImage->SetTextureSprite(std::nullopt);
        }
    }
    if (const auto& icons = HeadIcon::Instance()) {
        icons->GetIcon(info.photo,
                       [self = engine::Ref<RankItemInfo>(this)](
                           const std::string& answered, const engine::TextureSprite& sprite) {
                           // The widget may be gone by the time the answer comes, so self is
                           // tested first.
                           if (self && answered == self->_photoUrl && self->HpImage) {
                               self->HpImage->SetTextureSprite(sprite);
                           }
                       });
    }

    const auto& config = Config::Instance();
    _buildInfo = config ? config->GetBuildingConfig(info.level) : nullptr;
    if (Build) {
        Build->SetValue(_buildInfo ? _buildInfo->Name : std::string());
    }
}

void RankItemInfo::ShowRank(std::int32_t rank) {
    // The lower bound is tested before the cast, which would turn a negative rank into a huge
    // index. With only two medals bound, rank 3 falls back to its number.
    const bool medal = rank >= 1 && rank <= 3 && static_cast<std::size_t>(rank) <= RankSPs.size();
    if (RankSp) {
        RankSp->Owner().SetActive(medal);
        if (medal) {
            RankSp->SetSprite(RankSPs[static_cast<std::size_t>(rank - 1)]);
        }
    }
    if (RankNum) {
        // Medal and number exclude each other, so a reused widget has to switch both each time.
        RankNum->Owner().SetActive(!medal);
        RankNum->SetValue(std::to_string(rank));
    }
}
