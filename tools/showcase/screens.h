// The screens of the showcase, declared once: how a player gets to each from the main page (taps
// on the real buttons; the two red-pocket dialogs, which only a server's reward opens, through
// the view manager), which of them are lists, and for a list the object its entries sit under,
// how many entries it shows, how many the server sent, and its pages if it has any.
//
// A list screen is shot in every list set at the top, in the middle and at the end; a fixed
// list (the building catalogue, the rule pages, whose entries no server sends) likewise but once
// a run; a screen that shows a player's name once in every name set.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/showcase/data_sets.h"

namespace engine {
class GameObject;
}

namespace showcase {

class Session;

enum class Place { Top, Middle, End };
std::string_view PlaceLabel(Place place);
inline constexpr Place kPlaces[] = {Place::Top, Place::Middle, Place::End};

enum class ScreenKind { List, FixedList, Names };

struct Screen {
    /// The view's name: the first part of its pictures' names, and what --only takes.
    std::string name;
    ScreenKind kind = ScreenKind::List;
    /// A fixed list's own part of its pictures' names ("guide"), in place of the set's.
    std::string label;
    /// From the main page until the screen is in front with its answers in.
    std::function<void(Session&)> open;
    /// Lists: the object the entries sit under (what a scroll view there moves).
    std::function<engine::GameObject*(Session&)> entries;
    /// Lists: the entries shown now, and how many the set says there must be at a place.
    std::function<int(Session&)> rows;
    std::function<std::optional<int>(const DataSet&, Place)> expectedRows;
    /// Paged lists: turns to the page of the place (first, middle, last) with the page buttons.
    std::function<void(Session&, Place)> turnTo;
};

/// Every screen, in the order a run visits them.
std::vector<Screen> Screens();

/// The picture's file name: "<screen>-<set or label>-<place>.png", or "<screen>-name-<kind>.png".
std::string ShotName(const Screen& screen, const DataSet& set, std::optional<Place> place);

}  // namespace showcase
