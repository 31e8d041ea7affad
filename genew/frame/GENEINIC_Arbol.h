#pragma once
// A tree view as the indented text its printout shows.
#include <QString>

class TTreeView;

// Every node in index order: an empty line before each top node, then
// 5 blanks per level, " - " and the node's text with "|" written ", ".
QString TextoTreeView(const TTreeView& TreeView);
