#pragma once
// A file of check/ outside its rooms.
