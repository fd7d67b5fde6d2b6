#pragma once

// Registers the templates of the common widgets with the resources: the toast
// "ZelTipMessage" and the flying icon "ComFlyIconTool".
void RegisterWidgetTemplates();
