// The cooperative lobby's seating and the mission types its flights show.
#include <gtest/gtest.h>

#include <vector>

#include "NetSortiePage.h"
#include "interfaces/missiondata.h"
#include "interfaces/multiplayer.h"

namespace {

constexpr int32_t kChosen = MP_STATUS_FLIGHT_CHOSEN;

// Copies the slots into a vector, so that a failed comparison prints every seat.
std::vector<int32_t> seatsOf(const int32_t slots[COOP_SLOTS]) { return {slots, slots + COOP_SLOTS}; }

// Each case runs one seating round from a given set of slots. The flight size of four shows in the
// slot numbers: flight 2 begins at 4, flight 3 at 8 and flight 4 at 12.
TEST(CoopSeats, TheHostSeatsOpensAndClosesUpAsThePlayersAsk) {
  struct Case {
    const char* what;
    std::vector<int32_t> before;
    std::vector<CoopSeatPlayer> players;
    std::vector<int32_t> after;
    int changed, allSeated;
  };
  const std::vector<int32_t> none(COOP_SLOTS, 0);
  // Takes pairs of slot and player id and leaves the other slots open: {8, 12} puts player 12 in
  // the first seat of flight 3.
  auto slots = [](std::initializer_list<std::pair<int, int32_t>> seated) {
    std::vector<int32_t> s(COOP_SLOTS, 0);
    for (auto [slot, id] : seated) s[slot] = id;
    return s;
  };
  // The last two numbers are the return value and allSeated. They vary independently: in the
  // full-flight case player 15 stays in slot 4, so nothing changes and yet everyone is seated.
  const Case cases[] = {
      {"five ask for flight 1: four seated in the list's order, the fifth waits",
       none,
       {{11, kChosen, 1}, {12, kChosen, 1}, {13, kChosen, 1}, {14, kChosen, 1}, {15, kChosen, 1}},
       slots({{0, 11}, {1, 12}, {2, 13}, {3, 14}}),
       1, 0},
      {"a player who left opens his seat and the seats below move up",
       slots({{0, 11}, {1, 12}, {2, 13}}),
       {{11, kChosen, 1}, {13, kChosen, 1}},
       slots({{0, 11}, {1, 13}}),
       1, 1},
      {"a player asking for another flight leaves his old seat",
       slots({{0, 11}, {1, 12}}),
       {{11, kChosen, 1}, {12, kChosen, 3}},
       slots({{0, 11}, {8, 12}}),
       1, 1},
      {"a player who has not chosen (again) loses his seat and is not seated",
       slots({{4, 12}}),
       {{11, kChosen, 2}, {12, MP_STATUS_NO_FLIGHT, 2}},
       slots({{4, 11}}),
       1, 0},
      {"a full flight keeps a player where he sits",
       slots({{0, 11}, {1, 12}, {2, 13}, {3, 14}, {4, 15}}),
       {{11, kChosen, 1}, {12, kChosen, 1}, {13, kChosen, 1}, {14, kChosen, 1}, {15, kChosen, 1}},
       slots({{0, 11}, {1, 12}, {2, 13}, {3, 14}, {4, 15}}),
       0, 1},
      {"a flight number out of range seats nobody", none, {{11, kChosen, 5}, {12, kChosen, 0}}, none, 0, 0},
      {"nothing to do changes nothing", slots({{12, 11}}), {{11, kChosen, 4}}, slots({{12, 11}}), 0, 1},
  };
  for (const Case& c : cases) {
    int32_t s[COOP_SLOTS];
    std::copy(c.before.begin(), c.before.end(), s);
    // Starts at a value the seating does not produce, so a result that was not written would fail
    // the check.
    int all = -1;
    EXPECT_EQ(c.changed, coopArrangeSeats(s, c.players, &all)) << c.what;
    EXPECT_EQ(c.after, seatsOf(s)) << c.what;
    EXPECT_EQ(c.allSeated, all) << c.what;
  }
}

// The first column is both the type given to flight 1 and the type expected back for it; the other
// columns are flights 2..4.
TEST(CoopSeats, FlightOnesMissionFixesTheOtherFlights) {
  const int table[][4] = {
      {MISSION_SWEEP, MISSION_SWEEP, MISSION_CAP, MISSION_CAP},
      {MISSION_CAP, MISSION_CAP, MISSION_SWEEP, MISSION_SWEEP},
      {MISSION_INTERCEPT, MISSION_INTERCEPT, MISSION_STRIKE, MISSION_ESCORT},
      {MISSION_STRIKE, MISSION_ESCORT, MISSION_INTERCEPT, MISSION_INTERCEPT},
      {MISSION_RECON, MISSION_ESCORT, MISSION_CAP, MISSION_CAP},
  };
  // The flight index starts at 0, so the message adds 1 to name the flight as players see it.
  for (const auto& row : table)
    for (int f = 0; f < 4; ++f) EXPECT_EQ(row[f], coopFlightMissionType(row[0], f)) << "flight 1 " << row[0] << ", flight " << f + 1;
}

}  // namespace
