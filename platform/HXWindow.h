// The parent widget of a dialog the core asks for, possibly null. The core never looks inside;
// the editor passes its QWidget pointers through it.
#pragma once

using HXWindow = void*;
