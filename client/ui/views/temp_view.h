// A view with no behaviour of its own: a placeholder that scene data may show by name.
#pragma once

#include "client/ui/views/ui_base.h"

class TempView : public UIBase {};
