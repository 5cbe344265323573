#pragma once

// What the rich-text view knows of the prompter scroll view that holds it. The prompter scroll view
// adopts it, so the text view tells it from any other scroll view without knowing its class.
class OVTextViewPrompterScrollView {
public:
    virtual ~OVTextViewPrompterScrollView() = default;

    virtual bool tracksVerticalInset() const = 0;
    virtual double verticalInsetAdjustment() const = 0;
};
