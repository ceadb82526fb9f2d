// "ui_rankView": the server's ranking, 50 entries in 5 pages of 10 with page buttons, and the
// player's own rank below. Each opening asks "rank" afresh; until the answer the view shows what
// the previous one left, and every answer goes back to page 1. Closing before the answer
// cancels the call, so its handler never runs.
//
// The 10 entry widgets are copies of RankPrefab (a hidden child of Grid) made on the first
// answer and refilled for every later page and answer. A shorter answer leaves pages partly or
// wholly empty: widgets without an entry are hidden, EmptyTip shows on a page without any, and
// the page label still counts 5 pages. Entries beyond the 50th are ignored. Grid scrolls when a
// page does not fit; every opening and every page starts at its top.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/net/server_call.h"
#include "client/ui/views/ui_base.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "wire/account_records.h"

class RankItemInfo;

namespace engine {
class GameObject;
}

class RankView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_rankView";

    using RankItem = wire::RankItem;
    using RankResp = wire::RankResp;

    static constexpr std::int32_t kPages = 5;
    static constexpr std::size_t kPageSize = 10;

    engine::Ref<engine::Text> PageInfo;
    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Button> LastBtn;
    engine::Ref<engine::Button> NextBtn;
    engine::Ref<engine::Image> HpImage;
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> Level;
    engine::Ref<engine::Text> Build;
    engine::Ref<engine::Text> RankNum;
    /// The entry template, a hidden child of Grid.
    engine::Ref<engine::GameObject> RankPrefab;
    engine::Ref<engine::GameObject> Grid;
    /// Shown until the first answer has filled the entries (optional).
    engine::Ref<engine::GameObject> Loading;
    /// Shown, once an answer is in, while the page shown has no entry (optional).
    engine::Ref<engine::GameObject> EmptyTip;

    void OnEnter(const engine::ValueList& parms) override;
    /// The answer handler of "rank".
    void ReadRank(const RankResp& answer);

    std::int32_t CurrentPage() const { return _currentPage; }
    std::int32_t MyRank() const { return _myRank; }
    bool Waiting() const { return _request.InFlight(); }
    const std::vector<engine::Ref<RankItemInfo>>& Widgets() const { return _infoList; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void OnClose() override;

  private:
    void RequestRank();
    void FillView();
    void Refill();
    void RefreshPageLabel();
    void FillOwnRank();
    void LastPage();
    void NextPage();

    std::int32_t _myRank = 0;
    std::int32_t _currentPage = 1;
    std::vector<RankItem> _rankList;
    std::map<std::int32_t, std::vector<RankItem>> _pageInfo;
    std::vector<engine::Ref<RankItemInfo>> _infoList;
    CallSlot _request;
    std::string _ownPhotoUrl;
};
