#pragma once

// Where a child widget sits inside its parent, in pixels of the parent's client area: the
// distances from the parent's sides and which sides the child follows.
struct AnchorRecord
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool anchoredTop = false;
    bool anchoredLeft = false;
    bool anchoredRight = false;
    bool anchoredBottom = false;
    bool centredVertically = false;
    bool centredHorizontally = false;

    // The common short form: anchored at the top, the left and the right.
    static AnchorRecord TopLeftRight(int top, int left, int right)
    {
        AnchorRecord record;
        record.top = top;
        record.left = left;
        record.right = right;
        record.anchoredTop = record.anchoredLeft = record.anchoredRight = true;
        return record;
    }
};
