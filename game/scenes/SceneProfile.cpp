/*
 * Keeps the fixed data of the story scenes in one compile-time table and finds a row by its scene
 * number. The small constants and file lists at the top are the parts from which the rows are put
 * together. A row does not copy its panel list but keeps a span over one of the arrays here, so
 * those arrays must live as long as the table, which their namespace scope ensures. Nothing
 * changes at run time, so a returned pointer stays valid for the whole program and may be kept.
 */
#include "scenes/SceneProfile.h"

#include <array>

namespace {

constexpr gv::Vec2 kBottomRight{580, 60};
constexpr gv::Vec2 kNearTopRight{500, 900};
constexpr gv::Vec2 kTopRight{580, 900};
// Lies 80 units left of kNearTopRight, where the rows that use it put their sound button, so the
// two do not share a place. The hotel keeps the same distance with its own pair, 500 beside 580.
constexpr gv::Vec2 kBesideTheSoundButton{420, 900};

// These shared characters leave eyeOffset out and so get the default of 5. A scene that wants
// another reach writes the character out in its own row, as the first does for the boy with 6 and
// the seventh for girl1 with 3.5.
constexpr CharacterProfile kBoy{"boy", "boy.csb"};
constexpr CharacterProfile kBride{"girl1", "girl1.csb"};
constexpr CharacterProfile kGirl2{"girl2", "girl2.csb"};
constexpr CharacterProfile kGirl3{"girl3", "girl3.csb"};

// Each scene's panels, in the order of its enum of them.
constexpr const char* kInvitationPanels[] = {
    "invitationDrapes.csb", "invitationLunch.csb",        "invitationPopup0.csb",
    "invitationPopup1.csb", "invitationShopping.csb",     "invitationCard.csb",
    "invitationPopup2.csb", "invitationShoppingArrow.csb"};
// The position in a list decides which group a file drives, so inserting or swapping a name shifts
// the groups after it. Here firstPanel stays 0 and "cleaningDust.csb", at index 1, belongs to
// "ani1"; the invitation starts at 1, so its index 0, "invitationDrapes.csb", is the one for
// "ani1".
constexpr const char* kCleaningPanels[] = {"cleaningPopup0.csb",     "cleaningDust.csb",
                                           "cleaningDustArrow.csb",  "cleaningFurniture0.csb",
                                           "cleaningFurniture1.csb", "cleaningPopup1.csb",
                                           "cleaningVaseArrow.csb",  "cleaningLight.csb"};
constexpr const char* kSpaPanels[] = {"spaPopup0.csb", "spaMask.csb", "spaArrows.csb",
                                      "spaZoom.csb"};
constexpr const char* kManicurePanels[] = {"manicureHand.csb", "manicureHandArrow.csb",
                                           "manicureFoot.csb", "manicureFootArrow.csb"};
constexpr const char* kPartyPanels[] = {"partyCurtins.csb", "partyLights.csb", "partyItems.csb",
                                        "partyPopup0.csb",  "partyPopup1.csb", "partyArrows.csb"};
constexpr const char* kPackingPanels[] = {"packingPopup0.csb", "packingPopup1.csb",
                                          "packingPopup2.csb", "packingArrow.csb"};
constexpr const char* kHotelPanels[] = {"hotelPopup0.csb", "hotelCamera.csb", "hotelPopup1.csb",
                                        "hotelShopping.csb", "hotelShoppingArrow.csb"};

// The array takes its length from the rows, so a new row needs no count changed. Designated
// initializers must follow the order of the struct's fields, and a field left out keeps its
// default: no capture, no story page, no level panel, and for the hotel nextScene 0. Characters
// must fill their array from the front, because characterCount() stops at the first null path: the
// packing row gives 2, and the party row fills all 4.
constexpr std::array kScenes = {
    SceneProfile{.number = 1,
                 .mainFile = "proposal.csb",
                 .characters = {{"boy", "boy.csb", 6}, kBride},
                 .soundButton = kBottomRight,
                 .nextScene = 2,
                 .storyPage = "book0.csb",
                 .levelPanel = true},
    SceneProfile{.number = 2,
                 .mainFile = "invitation.csb",
                 .panelFiles = kInvitationPanels,
                 .firstPanel = 1,
                 .characters = {{"girl1", "girl1.csb", 6},
                                {"girl2", "girl2.csb", 6},
                                {"girl3", "girl3.csb", 6}},
                 .soundButton = kBottomRight,
                 .nextScene = 3,
                 .storyPage = "book1.csb",
                 .levelPanel = true},
    SceneProfile{.number = 3,
                 .mainFile = "cleaning.csb",
                 .panelFiles = kCleaningPanels,
                 .characters = {kBride},
                 .soundButton = kBottomRight,
                 .nextScene = 4,
                 .storyPage = "book2.csb",
                 .levelPanel = true},
    SceneProfile{.number = 4,
                 .mainFile = "spa.csb",
                 .panelFiles = kSpaPanels,
                 .characters = {kBride},
                 .soundButton = kNearTopRight,
                 .nextScene = 5,
                 .storyPage = "book3.csb",
                 .levelPanel = true},
    SceneProfile{.number = 5,
                 .mainFile = "manicure.csb",
                 .panelFiles = kManicurePanels,
                 .characters = {kBride},
                 .soundButton = kNearTopRight,
                 .nextScene = 6,
                 .storyPage = "book4.csb",
                 .levelPanel = true},
    SceneProfile{.number = 6,
                 .mainFile = "makeup.csb",
                 .characters = {kBride},
                 .soundButton = kNearTopRight,
                 .capture = CaptureUse::Screenshot,
                 .captureButton = kBesideTheSoundButton,
                 .nextScene = 7},
    SceneProfile{.number = 7,
                 .mainFile = "dressup.csb",
                 .characters = {{"girl1", "girl1.csb", 3.5f}},
                 .soundButton = kNearTopRight,
                 .capture = CaptureUse::Screenshot,
                 .captureButton = kBesideTheSoundButton,
                 .nextScene = 8},
    SceneProfile{.number = 8,
                 .mainFile = "party.csb",
                 .panelFiles = kPartyPanels,
                 .characters = {kBoy, kBride, kGirl2, kGirl3},
                 .soundButton = kNearTopRight,
                 .capture = CaptureUse::Screenshot,
                 .captureButton = kBesideTheSoundButton,
                 .nextScene = 9},
    SceneProfile{.number = 9,
                 .mainFile = "packing.csb",
                 .panelFiles = kPackingPanels,
                 .characters = {kBoy, kBride},
                 .soundButton = kBottomRight,
                 .nextScene = 10,
                 .storyPage = "book8.csb",
                 .levelPanel = true},
    // The hotel's story page leads on by the hotel's own rules, not to the panel.
    SceneProfile{.number = 10,
                 .mainFile = "hotel.csb",
                 .panelFiles = kHotelPanels,
                 .characters = {kBoy, kBride, {"ani3/boy", "boy.csb"}, {"ani3/girl1", "girl1.csb"}},
                 .soundButton = kTopRight,
                 .capture = CaptureUse::PhotoScene,
                 .captureButton = {500, 900},
                 .storyPage = "book9.csb"},
};

}  // namespace

// Compares the number field and not the position, so lookup does not depend on the order of the
// rows; if two rows had the same number, the earlier would win. Asking for 7 returns the
// "dressup.csb" row after seven comparisons, while 0 or 11 passes all ten rows.
const SceneProfile* findSceneProfile(int number) {
  for (const SceneProfile& profile : kScenes) {
    if (profile.number == number) return &profile;
  }
  // Callers must test for this before reading a field.
  return nullptr;
}
