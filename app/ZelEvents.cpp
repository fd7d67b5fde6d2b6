/*
 * Forwards a canvas alpha request to SetCanvasAlphaAc, dropping it when nobody listens.
 */
#include "app/ZelEvents.h"

void ZelEvents::SetCanvasAlpha(const std::string& pName, bool pRaycast, float pValue, float pAnimTime) {
    if (SetCanvasAlphaAc.HasHandlers()) SetCanvasAlphaAc.Invoke(pName, pRaycast, pValue, pAnimTime);
}
