#pragma once
#include <string>
#include <utility>

// Who asked for a rewarded or full-screen video: listeners of the result events compare
// rvItemId with their own key to decide whether a result is theirs.
class AdsItemData {
public:
    AdsItemData() = default;
    AdsItemData(std::string pId, int pAmount) : rvItemId(std::move(pId)), rewardAmount(pAmount) {}

    // The requester's key (a button's RvKey or a place name).
    std::string rvItemId = "None";
    // Amount to grant; every caller passes 1.
    int rewardAmount = 1;
};
