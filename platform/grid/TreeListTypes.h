#pragma once
// Enumerations shared by the tree list and the data grid, which is a tree
// list over a dataset in the grid pack.
enum TdxTreeListColumnSort { csNone, csUp, csDown };
