#pragma once

// A listener of the back key (Escape on the desktop, the phone's back button).
class IBackEventLister {
public:
    virtual ~IBackEventLister() = default;
    // True when this listener handled the key and no older listener may see it; false passes it on.
    virtual bool ProcessBackKeyEvent() = 0;
};
