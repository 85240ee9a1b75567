// The way each depot's cars drive. Crossings only hold cars back, never turn
// them, so every depot has exactly one route, found without playing.
#pragma once
#include <string>
#include <vector>

#include "rules/level_bytes.h"

struct RouteStep {
    int column, row;
    int entered;     // direction of travel coming in
    int direction;   // and going on
};

struct Route {
    int column, row;     // the releasing depot
    int kind;
    std::vector<RouteStep> steps;   // the cells after the depot, in order
    bool delivered = false;         // ends on a depot of its kind, facing its way
    std::string problem;            // why it does not, empty when it does
};

// The routes of every depot whose kind has waves, in board order.
std::vector<Route> TraceRoutes(const LevelBytes &level);

// Everything that makes a level unfair or unwinnable without playing it: routes
// that leave the board, meet an empty cell, pass over a foreign depot or
// enter track from a side it does not join; track driven both ways; a crossing
// right in front of a depot's exit. Each text names the cell.
std::vector<std::string> RouteProblems(const LevelBytes &level);
