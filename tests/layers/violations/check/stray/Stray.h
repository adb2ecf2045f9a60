#pragma once
// A sub-folder of check/ that is none of its rooms.
