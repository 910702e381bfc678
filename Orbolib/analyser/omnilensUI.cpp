/*
 * Lays out the views of a single tap and of a pair of taps, and repeats the layout when a
 * reference list changes. omnilensUI::resized places the top row and then calls the virtual
 * placeGrid, which gives the grid, picture and graphs one shared area. omnilensIOUI builds on the
 * "post" tap, lets the base do its layout, then moves the pieces to make room for the "pre"
 * column. The listened lists are held weakly, so a view may outlive its tap.
 */
#include "omnilensUI.h"

#include "omnilensIO.h"

#include "Orbolib/gui/BriskoLook.h"

omnilensUI::omnilensUI (omnilens& t)
    : tap (&t)
    , listened (&t.getReferences())
{
    auto* settings = t.getSettings();

    border = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    background = std::make_unique<ImageComp> (t.getBackgroundFile());
    grid = std::make_unique<GritComp> (settings);
    // The picture lies behind the grid and would be hidden by an opaque one.
    grid->setOpaque (false);
    setup = std::make_unique<AnalyserSetupGUI> (settings);
    referencesGUI = std::make_unique<AnalyzerReferencesGUI> (&t.getReferences());
    graph = std::make_unique<AnalyzerReferencesGraph> (&t.getReferences(), settings);
    nameLabel = std::make_unique<NamableObjectLabel> (*t.getAnalyser().getNameSource());

    // The pictures over the grid let the mouse through, so the grid's hover help follows it.
    background->setInterceptsMouseClicks (false, false);
    graph->setInterceptsMouseClicks (false, false);

    juce::Component* const children[] = {border.get(),        background.get(), grid.get(),     setup.get(),
                                         referencesGUI.get(), graph.get(),      nameLabel.get()};
    for (auto* c : children)
        addAndMakeVisible (c);
    border->setAlwaysOnTop (true);

    // Comes last because a change leads to resized, which uses the children made above.
    t.getReferences().addChangeListener (this);
}

omnilensUI::~omnilensUI()
{
    if (auto* r = listened.get())
        r->removeChangeListener (this);
}

omnilens* omnilensUI::getTap() const
{
    return tap.get();
}

int omnilensUI::getColumnWidth()
{
    return 4 * BriskoLook::getInstance()->rowHeight;
}

bool omnilensUI::needsColumn (const AnalyzerReferencesGUI& column)
{
    auto* r = column.getReferences();
    // A missing list counts as needing no column.
    return r != nullptr && r->size() >= 2;
}

void omnilensUI::resized()
{
    const int rowHeight = BriskoLook::getInstance()->rowHeight;
    const int column = getColumnWidth();
    const int width = getWidth();

    referencesGUI->setBounds (width - column, 0, column, referencesGUI->getHeight());
    nameLabel->setBounds (0, 0, column, rowHeight);
    // With a row height of 20 the column is 80 wide; at a width of 600 the setup panel starts at
    // 80 and is 440 wide. The jmax keeps a narrow window from giving a negative width.
    setup->setBounds (column, 0, juce::jmax (0, width - 2 * column), rowHeight);

    // In the same example the grid is 520 wide with two references and 600 with one. In the latter
    // case the column lies over the grid's right edge.
    const int keptFree = needsColumn (*referencesGUI) ? referencesGUI->getWidth() : 0;
    placeGrid ({0, rowHeight, juce::jmax (0, width - keptFree), juce::jmax (0, getHeight() - rowHeight)});
    border->setBounds (getLocalBounds());
}

void omnilensUI::placeGrid (juce::Rectangle<int> area)
{
    grid->setBounds (area);
    background->setBounds (area);
    // The children were added with the border first, so the picture has to be sent behind the grid
    // explicitly.
    background->toBack();
    graph->setBounds (area);
}

void omnilensUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The number of references decides whether the column is kept free, so a change can alter the
    // grid's width. The call is virtual: in a pair, a change of either list lays out the whole
    // pair.
    resized();
}

//==============================================================================
omnilensIOUI::omnilensIOUI (omnilensIO& p)
    : omnilensUI (p.getPost())
    , pair (&p)
    , preListened (&p.getPre().getReferences())
{
    auto& pre = p.getPre();
    preReferencesGUI = std::make_unique<AnalyzerReferencesGUI> (&pre.getReferences());
    preGraph = std::make_unique<AnalyzerReferencesGraph> (&pre.getReferences(), pre.getSettings());
    // This graph covers the grid too, and must let the mouse through for the grid's hover help to
    // work.
    preGraph->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*preReferencesGUI);
    addAndMakeVisible (*preGraph);

    // The pair's top row has no room for the name: the columns take both ends.
    getNameLabel().setVisible (false);

    pre.getReferences().addChangeListener (this);
}

omnilensIOUI::~omnilensIOUI()
{
    // Leaves just the "pre" list; the base destructor leaves the "post" one.
    if (auto* r = preListened.get())
        r->removeChangeListener (this);
}

omnilensIO* omnilensIOUI::getPair() const
{
    return pair.get();
}

void omnilensIOUI::resized()
{
    if (preReferencesGUI == nullptr)
        return; // the base's construction, before the "pre" column exists

    // The base places the grid without regard to the left column, so the code below has to place
    // it again afterwards.
    omnilensUI::resized();

    const int rowHeight = BriskoLook::getInstance()->rowHeight;
    const int column = getColumnWidth();
    const int width = getWidth();
    auto& post = getReferencesGUI();

    preReferencesGUI->setBounds (0, 0, column, preReferencesGUI->getHeight());
    post.setBounds (width - column, 0, column, post.getHeight());
    getSetup().setBounds (column, 0, juce::jmax (0, width - 2 * column), rowHeight);

    // At a width of 600 with columns of 80, the grid runs from 80 to 520 if both lists hold two
    // references, and from 0 to 520 if "post" alone does.
    const int left = needsColumn (*preReferencesGUI) ? column : 0;
    const int right = width - (needsColumn (post) ? column : 0);
    placeGrid ({left, rowHeight, juce::jmax (0, right - left), juce::jmax (0, getHeight() - rowHeight)});
}

void omnilensIOUI::placeGrid (juce::Rectangle<int> area)
{
    omnilensUI::placeGrid (area);
    // Both graphs must share the grid's exact area, or their curves would not line up with its
    // lines.
    if (preGraph != nullptr)
        preGraph->setBounds (area);
}
