/*
 * Shows the ranking in pages cut from a single answer. OnEnter sends the call, ReadRank splits the
 * list into _pageInfo, and FillView makes the widgets on the first answer and has Refill write the
 * current page into them. Turning a page asks the server nothing: it changes _currentPage, then
 * runs Refill and RefreshPageLabel. _request holds the call still out, which closing or entering
 * again cancels.
 */
#include "client/views/account/rank_view.h"

#include <utility>

#include "client/model/model.h"
#include "client/net/network.h"
#include "client/services/head_icon.h"
#include "client/services/localization_manager.h"
#include "client/ui/list_start.h"
#include "client/ui/view_text.h"
#include "client/views/account/rank_item_info.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/scene/scene_file.h"
#include "wire/api_calls.h"

void RankView::Reflect(engine::FieldVisitor& fields) {
    fields.Field("PageInfo", PageInfo);
    fields.Field("Close", Close);
    fields.Field("LastBtn", LastBtn);
    fields.Field("NextBtn", NextBtn);
    fields.Field("HpImage", HpImage);
    fields.Field("Name", Name);
    fields.Field("Level", Level);
    fields.Field("Build", Build);
    fields.Field("RankNum", RankNum);
    fields.Field("RankPrefab", RankPrefab);
    fields.Field("Grid", Grid);
    fields.Field("Loading", Loading);
    fields.Field("EmptyTip", EmptyTip);
}

void RankView::Awake() {
    UIBase::Awake();
    BindClick(LastBtn, [this] { LastPage(); });
    BindClick(NextBtn, [this] { NextPage(); });
    BindClick(Close, [this] { OnClose(); });
}

void RankView::OnEnter(const engine::ValueList& parms) {
    UIBase::OnEnter(parms);
    // A re-entry while the last call is still out (a view above closed) asks again; the older
    // answer would only be overwritten.
    _request.Cancel();
    // Before the first fill the label would still show the template's text. On later entries the
    // old page and its label stay together until the new answer arrives.
    if (_infoList.empty()) {
        RefreshPageLabel();
    }
    ScrollListToStart(Grid);
    RequestRank();
}

void RankView::OnClose() {
    // Cancelled before the view closes, so a late answer does not fill a closed view.
    _request.Cancel();
    UIBase::OnClose();
}

void RankView::RequestRank() {
    _request = CallServer(*this, wire::api::Rank{}, &RankView::ReadRank);
}

void RankView::ReadRank(const RankResp& answer) {
    _myRank = answer.myRank;
    _rankList = answer.rankItems;
    _pageInfo.clear();
    // Each page number gets a list, even an empty one. An answer of one and a half pages fills
    // page 1, half of page 2 and leaves any others empty.
    for (std::int32_t page = 1; page <= kPages; ++page) {
        std::vector<RankItem> list;
        while (list.size() < kPageSize && !_rankList.empty()) {
            // Entries are taken from the front, which keeps the server's order across the page
            // breaks.
            list.push_back(std::move(_rankList.front()));
            _rankList.erase(_rankList.begin());
        }
        _pageInfo[page] = std::move(list);
    }
    // Whatever did not fit into kPages pages is dropped here.
    _rankList.clear();
    FillView();
}

void RankView::FillView() {
    // Each answer leads back to the first page, even if the player had turned further in the old
    // list.
    _currentPage = 1;
    if (_infoList.empty()) {
        // The first fill makes a full page of widgets even for a short first page, so that a
        // later, longer answer has a widget for each entry.
        if (!RankPrefab || !Grid) {
            GetLog().Error("ui_rankView: RankPrefab or Grid is not bound");
        } else {
            for (std::size_t i = 0; i < kPageSize; ++i) {
                engine::GameObject* copy = engine::Instantiate(*RankPrefab, Grid.Get());
                if (!copy) {
                    continue;
                }
                copy->SetName("entry_" + std::to_string(i + 1));
                copy->SetActive(true);
                // A template without RankItemInfo leaves a null reference here, which Refill
                // skips.
                _infoList.emplace_back(copy->GetComponent<RankItemInfo>());
            }
        }
    }
    if (Loading) {
        Loading->SetActive(false);
    }
    Refill();
    RefreshPageLabel();
    FillOwnRank();
}

void RankView::Refill() {
    // An empty list for the reference below to bind to when the page is not in the map; it is
    // static so that it outlives the call.
    static const std::vector<RankItem> kNone;
    const auto found = _pageInfo.find(_currentPage);
    const std::vector<RankItem>& page = found == _pageInfo.end() ? kNone : found->second;
    for (std::size_t i = 0; i < _infoList.size(); ++i) {
        RankItemInfo* widget = _infoList[i].Get();
        if (!widget) {
            continue;
        }
        // With three entries on the page, widgets 0 to 2 are filled and shown and the rest are
        // hidden, so nothing of the previous page remains.
        const bool filled = i < page.size();
        widget->Owner().SetActive(filled);
        if (filled) {
            widget->InitInfo(page[i]);
        }
    }
    // The hint follows the current page, not the whole ranking, so it also shows on an empty later
    // page.
    SetShown(EmptyTip, page.empty());
    ScrollListToStart(Grid);
}

void RankView::RefreshPageLabel() {
    if (!PageInfo) {
        return;
    }
    const auto& lang = LocalizationManager::Instance();
    PageInfo->SetValue(lang ? lang->GetStringFormat("rank_page", {_currentPage, kPages})
                            : std::to_string(_currentPage) + "/" + std::to_string(kPages));
}

void RankView::FillOwnRank() {
    const auto& model = Model::Instance();
    const Player* player = model ? model->GetPlayer() : nullptr;
    // Without a player the own row is left as it is; the list above it is already filled by then.
    if (!player) {
        return;
    }
    if (RankNum) {
        // The rank comes from the server's answer, while level, picture, building and name come
        // from the local player.
        RankNum->SetValue(std::to_string(_myRank));
    }
    if (Level) {
        Level->SetValue(RankLevelText(player->Level()));
    }
    const std::string url = player->Photo() + std::string(HeadIcon::kSizeSuffix);
    // The default picture returns only when the address changes, so opening the view again does
    // not make the player's own picture flicker.
    if (url != _ownPhotoUrl) {
        _ownPhotoUrl = url;
        if (HpImage) {
            HpImage->SetTextureSprite(std::nullopt);
        }
    }
    if (const auto& icons = HeadIcon::Instance()) {
        icons->GetIcon(player->Photo(),
                       [self = engine::Ref<RankView>(this)](const std::string& answered,
                                                            const engine::TextureSprite& sprite) {
                           // An answer is used only while the view exists and still wants that
                           // address, since the player's picture may have changed meanwhile.
                           if (self && answered == self->_ownPhotoUrl && self->HpImage) {
                               self->HpImage->SetTextureSprite(sprite);
                           }
                       });
    }
    if (Build) {
        Build->SetValue(RankBuildingName(player->Level()));
    }
    if (Name) {
        Name->SetValue(player->NickName());
    }
}

void RankView::LastPage() {
    // Pages do not wrap around: on the first page the button does nothing.
    if (_currentPage == 1) {
        return;
    }
    _currentPage -= 1;
    Refill();
    RefreshPageLabel();
}

void RankView::NextPage() {
    // The limit is the fixed page count, not the number of filled pages, so a short ranking can be
    // turned on to empty pages.
    if (_currentPage == kPages) {
        return;
    }
    _currentPage += 1;
    // Refill reads _currentPage, so the number has to change first.
    Refill();
    RefreshPageLabel();
}
